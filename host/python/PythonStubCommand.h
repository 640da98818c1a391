#pragma once
// The console command Editor.GeneratePythonStub: writes the type stub of the unreal module, generated from
// the reflection registry, to <project>/Intermediate/PythonStub/unreal.pyi, where an IDE's extra paths find
// it.

#include <string>

class IConsoleObject;

inline constexpr const char* PythonStubCommandName = "Editor.GeneratePythonStub";

// Writes the stub for the open project; the file's path, or a message saying why it could not be written.
// Game thread only, with Python running.
bool WritePythonStub(std::string& OutPathOrError);

class FPythonStubCommand
{
  public:
    void Register();
    void Unregister();

  private:
    IConsoleObject* Command = nullptr;
};
