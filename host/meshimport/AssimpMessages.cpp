#include "meshimport/AssimpMessages.h"

#include <assimp/DefaultLogger.hpp>
#include <assimp/LogStream.hpp>

#include <mutex>

namespace
{
thread_local std::vector<std::string>* GActiveCapture = nullptr;

class FCaptureStream final : public Assimp::LogStream
{
  public:
    void write(const char* Message) override
    {
        if (GActiveCapture == nullptr || Message == nullptr)
        {
            return;
        }
        // Messages read "Warn,  T0: text\n".
        std::string Text(Message);
        if (const size_t Colon = Text.find(": "); Colon != std::string::npos && Colon < 16)
        {
            Text.erase(0, Colon + 2);
        }
        while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
        {
            Text.pop_back();
        }
        GActiveCapture->push_back(std::move(Text));
    }
};

void InstallStreamOnce()
{
    static std::once_flag Once;
    std::call_once(Once,
                   []
                   {
                       if (Assimp::DefaultLogger::isNullLogger())
                       {
                           Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
                       }
                       Assimp::DefaultLogger::get()->attachStream(new FCaptureStream,
                                                                  Assimp::Logger::Warn | Assimp::Logger::Err);
                   });
}
} // namespace

FAssimpMessageCapture::FAssimpMessageCapture()
{
    InstallStreamOnce();
    Previous = GActiveCapture;
    GActiveCapture = &Collected;
}

FAssimpMessageCapture::~FAssimpMessageCapture()
{
    GActiveCapture = Previous;
}
