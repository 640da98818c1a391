#include "editor/InputKeys.h"

#include <algorithm>

const FKey EKeys::Invalid;

#define TARVIX_DEFINE_KEY(Name) const FKey EKeys::Name{FName(#Name)};
TARVIX_DEFINE_KEY(A)
TARVIX_DEFINE_KEY(B)
TARVIX_DEFINE_KEY(C)
TARVIX_DEFINE_KEY(D)
TARVIX_DEFINE_KEY(E)
TARVIX_DEFINE_KEY(F)
TARVIX_DEFINE_KEY(G)
TARVIX_DEFINE_KEY(H)
TARVIX_DEFINE_KEY(I)
TARVIX_DEFINE_KEY(J)
TARVIX_DEFINE_KEY(K)
TARVIX_DEFINE_KEY(L)
TARVIX_DEFINE_KEY(M)
TARVIX_DEFINE_KEY(N)
TARVIX_DEFINE_KEY(O)
TARVIX_DEFINE_KEY(P)
TARVIX_DEFINE_KEY(Q)
TARVIX_DEFINE_KEY(R)
TARVIX_DEFINE_KEY(S)
TARVIX_DEFINE_KEY(T)
TARVIX_DEFINE_KEY(U)
TARVIX_DEFINE_KEY(V)
TARVIX_DEFINE_KEY(W)
TARVIX_DEFINE_KEY(X)
TARVIX_DEFINE_KEY(Y)
TARVIX_DEFINE_KEY(Z)
TARVIX_DEFINE_KEY(Zero)
TARVIX_DEFINE_KEY(One)
TARVIX_DEFINE_KEY(Two)
TARVIX_DEFINE_KEY(Three)
TARVIX_DEFINE_KEY(Four)
TARVIX_DEFINE_KEY(Five)
TARVIX_DEFINE_KEY(Six)
TARVIX_DEFINE_KEY(Seven)
TARVIX_DEFINE_KEY(Eight)
TARVIX_DEFINE_KEY(Nine)
TARVIX_DEFINE_KEY(F1)
TARVIX_DEFINE_KEY(F2)
TARVIX_DEFINE_KEY(F3)
TARVIX_DEFINE_KEY(F4)
TARVIX_DEFINE_KEY(F5)
TARVIX_DEFINE_KEY(F6)
TARVIX_DEFINE_KEY(F7)
TARVIX_DEFINE_KEY(F8)
TARVIX_DEFINE_KEY(F9)
TARVIX_DEFINE_KEY(F10)
TARVIX_DEFINE_KEY(F11)
TARVIX_DEFINE_KEY(F12)
TARVIX_DEFINE_KEY(Enter)
TARVIX_DEFINE_KEY(BackSpace)
TARVIX_DEFINE_KEY(Tab)
TARVIX_DEFINE_KEY(Escape)
TARVIX_DEFINE_KEY(SpaceBar)
TARVIX_DEFINE_KEY(Delete)
TARVIX_DEFINE_KEY(Insert)
TARVIX_DEFINE_KEY(Home)
TARVIX_DEFINE_KEY(End)
TARVIX_DEFINE_KEY(PageUp)
TARVIX_DEFINE_KEY(PageDown)
TARVIX_DEFINE_KEY(Left)
TARVIX_DEFINE_KEY(Right)
TARVIX_DEFINE_KEY(Up)
TARVIX_DEFINE_KEY(Down)
TARVIX_DEFINE_KEY(LeftMouseButton)
TARVIX_DEFINE_KEY(RightMouseButton)
TARVIX_DEFINE_KEY(MiddleMouseButton)
#undef TARVIX_DEFINE_KEY

const std::vector<FKey>& EKeys::GetAllKeys()
{
    // Built on first use, after every key above exists.
    static const std::vector<FKey> All = {A,
                                          B,
                                          C,
                                          D,
                                          E,
                                          F,
                                          G,
                                          H,
                                          I,
                                          J,
                                          K,
                                          L,
                                          M,
                                          N,
                                          O,
                                          P,
                                          Q,
                                          R,
                                          S,
                                          T,
                                          U,
                                          V,
                                          W,
                                          X,
                                          Y,
                                          Z,
                                          Zero,
                                          One,
                                          Two,
                                          Three,
                                          Four,
                                          Five,
                                          Six,
                                          Seven,
                                          Eight,
                                          Nine,
                                          F1,
                                          F2,
                                          F3,
                                          F4,
                                          F5,
                                          F6,
                                          F7,
                                          F8,
                                          F9,
                                          F10,
                                          F11,
                                          F12,
                                          Enter,
                                          BackSpace,
                                          Tab,
                                          Escape,
                                          SpaceBar,
                                          Delete,
                                          Insert,
                                          Home,
                                          End,
                                          PageUp,
                                          PageDown,
                                          Left,
                                          Right,
                                          Up,
                                          Down,
                                          LeftMouseButton,
                                          RightMouseButton,
                                          MiddleMouseButton};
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
