#include "world/Font.h"

#include "object/ClassBuilder.h"
#include "object/Package.h"
#include "world/Engine.h"

TARVIX_IMPLEMENT_CLASS(UFont, "/Script/Engine")
{
    Builder.Super<UObject>();
}

void UFont::GetStringSize(const std::string& Text, double Scale, double& OutWidth, double& OutHeight) const
{
    // Count code points, not bytes, so a UTF-8 label is not measured wider than it is.
    size_t CodePoints = 0;
    for (unsigned char Byte : Text)
    {
        CodePoints += (Byte & 0xC0) != 0x80;
    }
    OutWidth = double(CodePoints) * Size * 0.6 * Scale;
    OutHeight = Size * 1.2 * Scale;
}

UFont* UEngine::GetSmallFont()
{
    static UFont* SmallFont = []
    {
        UFont* Font = NewObject<UFont>(GetTransientPackage(), "SmallFont");
        Font->AddToRoot();
        return Font;
    }();
    return SmallFont;
}
