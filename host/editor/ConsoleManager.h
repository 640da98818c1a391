#pragma once
// Console commands: registration by name, execution of a command line, and the help listing.
// Names are matched ignoring case, as users type them. Game thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum EConsoleVariableFlags : uint32_t
{
    ECVF_Default = 0,
    ECVF_Cheat = 1,
    ECVF_ReadOnly = 4
};

using FConsoleCommandDelegate = std::function<void()>;
using FConsoleCommandWithArgsDelegate = std::function<void(const std::vector<std::string>& Args)>;
// Receives the text after the command name unchanged (for commands like "py <statement>").
using FConsoleCommandWithLineDelegate = std::function<void(const std::string& Line)>;
// The same, for a command that can fail: false when it could not do its work (it logs why).
using FConsoleCommandWithLineAndStatusDelegate = std::function<bool(const std::string& Line)>;

class IConsoleObject
{
  public:
    virtual ~IConsoleObject() = default;
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetHelp() const = 0;
    virtual uint32_t GetFlags() const = 0;
};

class IConsoleManager
{
  public:
    static IConsoleManager& Get();
    virtual ~IConsoleManager() = default;

    // Null when an object of that name exists already.
    virtual IConsoleObject* RegisterConsoleCommand(const std::string& Name, const std::string& Help,
                                                   FConsoleCommandDelegate Command,
                                                   uint32_t Flags = ECVF_Default) = 0;
    virtual IConsoleObject* RegisterConsoleCommand(const std::string& Name, const std::string& Help,
                                                   FConsoleCommandWithArgsDelegate Command,
                                                   uint32_t Flags = ECVF_Default) = 0;
    virtual IConsoleObject* RegisterConsoleCommandWithLine(const std::string& Name, const std::string& Help,
                                                           FConsoleCommandWithLineDelegate Command,
                                                           uint32_t Flags = ECVF_Default) = 0;
    virtual IConsoleObject*
    RegisterConsoleCommandWithLineAndStatus(const std::string& Name, const std::string& Help,
                                            FConsoleCommandWithLineAndStatusDelegate Command,
                                            uint32_t Flags = ECVF_Default) = 0;

    // Removes the object from the console. With bKeepState the object itself stays allocated, so a
    // pointer still held elsewhere never dangles; commands carry no other state.
    virtual void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState = true) = 0;

    virtual IConsoleObject* FindConsoleObject(const std::string& Name) const = 0;

    // Runs "<name> [arguments]". False (and a log line) when the name is unknown or the line is blank, and
    // false when the command reports that it failed.
    virtual bool ExecuteCommandLine(const std::string& Line) = 0;

    // One line per registered object, "<name>: <help>", sorted by name.
    virtual std::vector<std::string> GetHelpListing() const = 0;
};
