#include "editor/ConsoleManager.h"

#include "core/Log.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>

DEFINE_LOG_CATEGORY_STATIC(LogConsoleResponse, Log, All);

namespace
{
std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return char(std::tolower(C)); });
    return Text;
}

class FConsoleCommand final : public IConsoleObject
{
  public:
    FConsoleCommand(std::string InName, std::string InHelp, uint32_t InFlags,
                    FConsoleCommandWithLineAndStatusDelegate InRun)
        : Name(std::move(InName)), Help(std::move(InHelp)), Flags(InFlags), Run(std::move(InRun))
    {
    }
    const std::string& GetName() const override { return Name; }
    const std::string& GetHelp() const override { return Help; }
    uint32_t GetFlags() const override { return Flags; }
    bool Execute(const std::string& Line) const { return !Run || Run(Line); }
    // The callable may live in a module's code that is about to unload: drop it.
    void Forget() { Run = nullptr; }

  private:
    std::string Name;
    std::string Help;
    uint32_t Flags;
    FConsoleCommandWithLineAndStatusDelegate Run;
};

std::vector<std::string> SplitArgs(const std::string& Line)
{
    std::vector<std::string> Args;
    std::istringstream Stream(Line);
    std::string Word;
    while (Stream >> Word)
    {
        Args.push_back(Word);
    }
    return Args;
}

class FConsoleManager final : public IConsoleManager
{
  public:
    IConsoleObject* RegisterConsoleCommand(const std::string& Name, const std::string& Help,
                                           FConsoleCommandDelegate Command, uint32_t Flags) override
    {
        return Add(Name, Help, Flags,
                   [Command = std::move(Command)](const std::string&)
                   {
                       if (Command)
                           Command();
                       return true;
                   });
    }

    IConsoleObject* RegisterConsoleCommand(const std::string& Name, const std::string& Help,
                                           FConsoleCommandWithArgsDelegate Command, uint32_t Flags) override
    {
        return Add(Name, Help, Flags,
                   [Command = std::move(Command)](const std::string& Line)
                   {
                       if (Command)
                           Command(SplitArgs(Line));
                       return true;
                   });
    }

    IConsoleObject* RegisterConsoleCommandWithLine(const std::string& Name, const std::string& Help,
                                                   FConsoleCommandWithLineDelegate Command,
                                                   uint32_t Flags) override
    {
        return Add(Name, Help, Flags,
                   [Command = std::move(Command)](const std::string& Line)
                   {
                       if (Command)
                           Command(Line);
                       return true;
                   });
    }

    IConsoleObject* RegisterConsoleCommandWithLineAndStatus(const std::string& Name, const std::string& Help,
                                                            FConsoleCommandWithLineAndStatusDelegate Command,
                                                            uint32_t Flags) override
    {
        return Add(Name, Help, Flags, std::move(Command));
    }

    void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState) override
    {
        for (auto It = Objects.begin(); It != Objects.end(); ++It)
        {
            if (It->second.get() == Object)
            {
                It->second->Forget();
                if (bKeepState)
                {
                    Kept.push_back(std::move(It->second));
                }
                Objects.erase(It);
                return;
            }
        }
    }

    IConsoleObject* FindConsoleObject(const std::string& Name) const override
    {
        const auto It = Objects.find(Lower(Name));
        return It == Objects.end() ? nullptr : It->second.get();
    }

    bool ExecuteCommandLine(const std::string& Line) override
    {
        const size_t Start = Line.find_first_not_of(" \t\r\n");
        if (Start == std::string::npos)
        {
            return false;
        }
        const size_t End = Line.find_first_of(" \t\r\n", Start);
        const std::string Name =
            Line.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        std::string Rest;
        if (End != std::string::npos)
        {
            const size_t RestStart = Line.find_first_not_of(" \t", End);
            Rest = RestStart == std::string::npos ? std::string() : Line.substr(RestStart);
        }
        const auto It = Objects.find(Lower(Name));
        if (It == Objects.end())
        {
            UE_LOG(LogConsoleResponse, Warning, "Command not recognized: %s", Line.c_str());
            return false;
        }
        // Keep the command alive while it runs, even if it unregisters itself.
        const std::shared_ptr<FConsoleCommand> Command = It->second;
        return Command->Execute(Rest);
    }

    std::vector<std::string> GetHelpListing() const override
    {
        std::vector<std::string> Lines;
        for (const auto& [Key, Object] : Objects)
        {
            Lines.push_back(Object->GetName() + ": " + Object->GetHelp());
        }
        return Lines;
    }

  private:
    IConsoleObject* Add(const std::string& Name, const std::string& Help, uint32_t Flags,
                        FConsoleCommandWithLineAndStatusDelegate Run)
    {
        const std::string Key = Lower(Name);
        if (Name.empty() || Name.find_first_of(" \t\r\n") != std::string::npos)
        {
            UE_LOG(LogConsoleResponse, Warning, "Console object name '%s' is not a single word",
                   Name.c_str());
            return nullptr;
        }
        if (Objects.count(Key))
        {
            UE_LOG(LogConsoleResponse, Warning, "Console object named '%s' already exists", Name.c_str());
            return nullptr;
        }
        auto Command = std::make_shared<FConsoleCommand>(Name, Help, Flags, std::move(Run));
        IConsoleObject* Raw = Command.get();
        Objects.emplace(Key, std::move(Command));
        return Raw;
    }

    std::map<std::string, std::shared_ptr<FConsoleCommand>> Objects;
    std::vector<std::shared_ptr<FConsoleCommand>> Kept;
};
} // namespace

IConsoleManager& IConsoleManager::Get()
{
    // Never destroyed: commands of modules must not be torn down after their code has gone.
    static FConsoleManager* Instance = new FConsoleManager();
    return *Instance;
}
