#include "editor/InputKeys.h"

#include <algorithm>

// Every key EKeys names, letters first; one list for the definitions and for lookups by name.
// clang-format off
#define TARVIX_FOR_EACH_KEY(Key)                                                                              \
    Key(A) Key(B) Key(C) Key(D) Key(E) Key(F) Key(G) Key(H) Key(I) Key(J) Key(K) Key(L) Key(M)                 \
    Key(N) Key(O) Key(P) Key(Q) Key(R) Key(S) Key(T) Key(U) Key(V) Key(W) Key(X) Key(Y) Key(Z)                 \
    Key(Zero) Key(One) Key(Two) Key(Three) Key(Four) Key(Five) Key(Six) Key(Seven) Key(Eight) Key(Nine)        \
    Key(F1) Key(F2) Key(F3) Key(F4) Key(F5) Key(F6) Key(F7) Key(F8) Key(F9) Key(F10) Key(F11) Key(F12)         \
    Key(Enter) Key(BackSpace) Key(Tab) Key(Escape) Key(SpaceBar) Key(Delete) Key(Insert) Key(Home) Key(End)    \
    Key(PageUp) Key(PageDown) Key(Left) Key(Right) Key(Up) Key(Down)                                           \
    Key(LeftMouseButton) Key(RightMouseButton) Key(MiddleMouseButton)
// clang-format on

const FKey EKeys::Invalid;

#define TARVIX_DEFINE_KEY(Name) const FKey EKeys::Name{FName(#Name)};
TARVIX_FOR_EACH_KEY(TARVIX_DEFINE_KEY)
#undef TARVIX_DEFINE_KEY

const std::vector<FKey>& EKeys::GetAllKeys()
{
#define TARVIX_LIST_KEY(Name) Name,
    // Built on first use, after every key above exists.
    static const std::vector<FKey> All = {TARVIX_FOR_EACH_KEY(TARVIX_LIST_KEY)};
#undef TARVIX_LIST_KEY
    return All;
}

FKey EKeys::GetKeyByName(std::string_view Name)
{
    const std::vector<FKey>& All = GetAllKeys();
    const auto It = std::find_if(All.begin(), All.end(),
                                 [&](const FKey& Key) { return FName::Equals(Key.ToString(), Name); });
    return It == All.end() ? Invalid : *It;
}

bool FKey::IsValid() const
{
    return !KeyName.IsNone() && EKeys::GetKeyByName(KeyName.ToString()) == *this;
}

bool FKey::IsMouseButton() const
{
    return *this == EKeys::LeftMouseButton || *this == EKeys::RightMouseButton ||
           *this == EKeys::MiddleMouseButton;
}
