#include "world/PngEncode.h"

#include <png.h>

#include <cstring>

namespace
{
struct FPngContext
{
    std::vector<uint8_t>* Out = nullptr;
    char Error[256] = {};
};

void OnError(png_structp Png, png_const_charp Message)
{
    auto* Context = static_cast<FPngContext*>(png_get_error_ptr(Png));
    std::strncpy(Context->Error, Message ? Message : "unknown libpng error", sizeof(Context->Error) - 1);
    png_longjmp(Png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp Png, png_bytep Data, png_size_t Length)
{
    auto* Context = static_cast<FPngContext*>(png_get_io_ptr(Png));
    Context->Out->insert(Context->Out->end(), Data, Data + Length);
}

void OnFlush(png_structp) {}

// Everything between setjmp and a possible longjmp is plain C data, so nothing is left half destroyed.
bool WriteRows(png_structp Png, png_infop Info, png_bytep* Rows, int32_t Width, int32_t Height,
               EPngLayout Layout)
{
    if (setjmp(png_jmpbuf(Png)))
    {
        return false;
    }
    const bool bGray = Layout == EPngLayout::Gray16;
    png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), bGray ? 16 : 8,
                 bGray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(Png, Info);
    if (bGray)
    {
        const uint16_t Probe = 1;
        uint8_t First = 0;
        std::memcpy(&First, &Probe, 1);
        if (First == 1)
        {
            png_set_swap(Png); // PNG stores 16-bit samples big-endian
        }
    }
    else
    {
        png_set_bgr(Png);
    }
    png_write_image(Png, Rows);
    png_write_end(Png, nullptr);
    return true;
}
} // namespace

bool EncodePng(int32_t Width, int32_t Height, EPngLayout Layout, const void* Pixels, size_t RowBytes,
               std::vector<uint8_t>& OutPng, std::string& OutError)
{
    OutPng.clear();
    if (Width <= 0 || Height <= 0 || Width > 1000000 || Height > 1000000 || !Pixels)
    {
        OutError = "a PNG needs a positive size and pixels (" + std::to_string(Width) + " x " +
                   std::to_string(Height) + ")";
        return false;
    }
    FPngContext Context;
    Context.Out = &OutPng;
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Context, OnError, OnWarning);
    png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
    if (!Png || !Info)
    {
        png_destroy_write_struct(&Png, nullptr);
        OutError = "libpng could not start a PNG";
        return false;
    }
    png_set_write_fn(Png, &Context, OnWrite, OnFlush);
    std::vector<png_bytep> Rows(static_cast<size_t>(Height));
    for (size_t Row = 0; Row < Rows.size(); ++Row)
    {
        Rows[Row] = const_cast<png_bytep>(static_cast<const uint8_t*>(Pixels) + Row * RowBytes);
    }
    const bool bWritten = WriteRows(Png, Info, Rows.data(), Width, Height, Layout);
    png_destroy_write_struct(&Png, &Info);
    if (!bWritten)
    {
        OutPng.clear();
        OutError = std::string("libpng failed: ") + Context.Error;
        return false;
    }
    return true;
}
