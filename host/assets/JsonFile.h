#pragma once

// Reading and writing the JSON files of a project's Content folder, with errors that name the file and the
// place.

#include <string>

#include <nlohmann/json.hpp>

namespace FJsonFile
{
// False with "<file>: <what>" (a syntax error gives its line and column).
bool Read(const std::string& FileName, nlohmann::json& Out, std::string& OutError);
// Writes the text beside the file first and renames it into place, so a failed write leaves the old file
// whole. A document holding NaN or infinity is not written (JSON cannot hold them): false, naming where it
// is.
bool Write(const std::string& FileName, const nlohmann::ordered_json& Document, std::string& OutError);
// The same value with object keys kept in the order written (for files people read); no text in between.
nlohmann::ordered_json Ordered(const nlohmann::json& Value);
// A message as users see it: control characters and NUL escaped (\n, \x00), any run of more than 200
// characters without a space (a value, a key) cut to 200 with its length, and a message still over 4,000
// characters cut in the middle. Applying it twice changes nothing more.
std::string CleanMessage(const std::string& Message);
// A JSON pointer segment with '~' and '/' escaped.
std::string Segment(const std::string& Key);
} // namespace FJsonFile
