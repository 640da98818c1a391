#pragma once
// Pure text rules of the bridge's action dispatch and workspace files. No engine types:
// everything here is plain UTF-8 text in, text out, so each rule is tested on its own.

#include <string>
#include <string_view>

namespace TarvixRules
{
// Every occurrence of `What` removed, scanning left to right, non-overlapping.
std::string RemoveAll(std::string_view Text, std::string_view What);

// Every occurrence of `From` replaced by `To`, scanning left to right, non-overlapping.
std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To);

// Names the two exchange files: the request identifier without "..", and with every "/" and "\"
// turned into "_", so the files always sit directly in the work directory, and every control
// character (U+0000..U+001F, U+007F) turned into "_", so the paths fit in the dispatch statement.
std::string FileIdentifier(std::string_view RequestId);

// "req_<id>.json" and "resp_<id>.json" for a file identifier.
std::string RequestFileName(std::string_view FileId);
std::string ResponseFileName(std::string_view FileId);

// The longest file name the exchange files may have (in bytes, as file systems count it).
inline constexpr size_t MaxFileNameBytes = 255;

// The page's answer when its request identifier cannot become the exchange files' names (both names
// must fit in MaxFileNameBytes); "" when it can. The answer says so, with the identifier's length.
std::string FileNameRefusal(std::string_view FileId);

// Literal for a single-quoted Python string: backslashes doubled, then each single quote preceded
// by a backslash. Line breaks are left as they are.
std::string QuotedStringLiteral(std::string_view Text);

// Body of the single-quoted JavaScript literal that gives the page its request identifier back:
// JSON escapes with the script set (quotes, backslashes, control characters, "/", U+2028 and U+2029
// escaped; invalid UTF-8 becomes U+FFFD), so nothing in it can end the literal or the statement.
std::string IdentifierLiteral(std::string_view RequestId);

// Literal for a path inside a single-quoted Python string: backslashes become "/", then each single
// quote is preceded by a backslash.
std::string QuotedPathLiteral(std::string_view Path);

// "import tarvix_ue; tarvix_ue._handle_bridge_file_call('<action>', '<request>', '<response>')"
// with the three literals made from the raw values.
std::string DispatchStatement(std::string_view Action, std::string_view RequestPath,
                              std::string_view ResponsePath);

// "window.__tarvixResponse && window.__tarvixResponse('<id>', '<base64>');" with IdentifierLiteral as <id>.
std::string AnswerStatement(std::string_view RequestId, std::string_view Base64Answer);

// The answer text up to (not including) its first NUL character.
std::string Utf8UntilNul(std::string_view Text);

// Joins two path parts with one "/" unless the left part already ends with "/" or "\" or the right
// part starts with "/". An empty side joins to the other side unchanged.
std::string JoinPath(std::string_view Left, std::string_view Right);

// Lexically normalised absolute form of an absolute path: "." and empty segments dropped, ".."
// resolved (never above the root), "\" read as "/", no trailing "/" except for the root itself.
std::string NormalizeAbsolutePath(std::string_view Path);

// The file a relative path from the page names: ".." removed, "\" turned into "/", joined under
// <SavedDir>/Tarvix and normalised. SavedDir must be absolute. Returns "" when the result does not lie
// strictly inside the work directory, so callers read nothing and write nothing.
std::string WorkspacePath(std::string_view SavedDir, std::string_view RelPath);

// True when Path lies strictly below Folder (both normalised absolute paths).
bool IsStrictlyInside(std::string_view Folder, std::string_view Path);
} // namespace TarvixRules
