#pragma once

// Collects what the reader library logs as warnings and errors while an import runs on this thread.
// The library has one process-wide logger; it is set up once to hand messages to the collector of the
// thread that logs them, so imports on several threads keep their messages apart.

#include <string>
#include <vector>

class FAssimpMessageCapture
{
  public:
    FAssimpMessageCapture();
    ~FAssimpMessageCapture();
    FAssimpMessageCapture(const FAssimpMessageCapture&) = delete;
    FAssimpMessageCapture& operator=(const FAssimpMessageCapture&) = delete;

    // Messages so far, without the logger's severity and thread prefix.
    const std::vector<std::string>& Messages() const { return Collected; }

  private:
    std::vector<std::string> Collected;
    std::vector<std::string>* Previous = nullptr;
};
