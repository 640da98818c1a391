#include "core/Delegates.h"
#include "core/CoreDelegates.h"

#include <atomic>

namespace DelegateDetail
{
uint64_t NextHandleId()
{
    static std::atomic<uint64_t> Next{1};
    return Next++;
}
} // namespace DelegateDetail

FSimpleMulticastDelegate FCoreDelegates::OnPostEngineInit;
FSimpleMulticastDelegate FCoreDelegates::OnEnginePreExit;
