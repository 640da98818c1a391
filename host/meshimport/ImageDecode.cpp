#include "meshimport/ImageDecode.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include <jpeglib.h>

namespace
{
constexpr uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// "" when Width x Height fits the limits, else why not. Called with the header's size, before any texel is
// allocated.
std::string CheckSize(uint64_t Width, uint64_t Height, const FImageLimits& Limits)
{
    if (Width == 0 || Height == 0)
    {
        return "the image is " + std::to_string(Width) + " x " + std::to_string(Height) +
               " pixels, so it is empty";
    }
    if (Width > Limits.MaxSide || Height > Limits.MaxSide || Width * Height > Limits.MaxTexels)
    {
        return "the image is " + std::to_string(Width) + " x " + std::to_string(Height) +
               " pixels; images over " + std::to_string(Limits.MaxSide) + " pixels on a side or " +
               std::to_string(Limits.MaxTexels) + " texels are refused";
    }
    return {};
}

bool DecodePng(const uint8_t* Data, size_t Size, const FImageLimits& Limits, FDecodedImage& Out,
               std::string& OutError)
{
    // The simplified interface reports errors through Image.message instead of jumping out.
    png_image Image;
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, Data, Size))
    {
        OutError = std::string("the PNG data is damaged: ") + Image.message;
        png_image_free(&Image);
        return false;
    }
    if (std::string TooLarge = CheckSize(Image.width, Image.height, Limits); !TooLarge.empty())
    {
        OutError = std::move(TooLarge);
        png_image_free(&Image);
        return false;
    }
    Image.format = PNG_FORMAT_BGRA;
    Out.Width = static_cast<int32_t>(Image.width);
    Out.Height = static_cast<int32_t>(Image.height);
    try
    {
        Out.BGRA.resize(PNG_IMAGE_SIZE(Image));
    }
    catch (const std::bad_alloc&)
    {
        png_image_free(&Image);
        OutError = "out of memory while decoding it";
        return false;
    }
    if (!png_image_finish_read(&Image, nullptr, Out.BGRA.data(), 0, nullptr))
    {
        OutError = std::string("the PNG data is damaged: ") + Image.message;
        png_image_free(&Image);
        return false;
    }
    return true;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to DecodeJpeg.
// Warnings (damaged or missing data the decoder papered over) are kept: a damaged image is refused too.
struct FJpegErrors
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    int Warnings;
};

void OnJpegError(j_common_ptr Info)
{
    FJpegErrors* Errors = reinterpret_cast<FJpegErrors*>(Info->err);
    (*Info->err->format_message)(Info, Errors->Message);
    std::longjmp(Errors->Jump, 1);
}

void OnJpegMessage(j_common_ptr Info, int Level)
{
    FJpegErrors* Errors = reinterpret_cast<FJpegErrors*>(Info->err);
    if (Level < 0 && Errors->Warnings++ == 0)
    {
        (*Info->err->format_message)(Info, Errors->Message);
    }
}

// No object with a destructor is alive between setjmp and any call into libjpeg, so the jump skips none.
bool DecodeJpeg(const uint8_t* Data, size_t Size, const FImageLimits& Limits, FDecodedImage& Out,
                std::string& OutError)
{
    jpeg_decompress_struct Info;
    FJpegErrors Errors;
    std::memset(&Info, 0, sizeof(Info));
    std::memset(&Errors, 0, sizeof(Errors));
    Info.err = jpeg_std_error(&Errors.Manager);
    Errors.Manager.error_exit = OnJpegError;
    Errors.Manager.emit_message = OnJpegMessage;
    if (setjmp(Errors.Jump))
    {
        jpeg_destroy_decompress(&Info);
        OutError = std::string("the JPEG data is damaged: ") + Errors.Message;
        return false;
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&Info, TRUE);
    if (Errors.Warnings == 0)
    {
        OutError = CheckSize(Info.image_width, Info.image_height, Limits);
    }
    if (Errors.Warnings > 0 || !OutError.empty())
    {
        jpeg_destroy_decompress(&Info);
        if (OutError.empty())
        {
            OutError = std::string("the JPEG data is damaged: ") + Errors.Message;
        }
        return false;
    }
    Info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&Info);
    const size_t Stride = static_cast<size_t>(Info.output_width) * 4;
    Out.Width = static_cast<int32_t>(Info.output_width);
    Out.Height = static_cast<int32_t>(Info.output_height);
    try
    {
        Out.BGRA.resize(Stride * Info.output_height);
    }
    catch (const std::bad_alloc&)
    {
        jpeg_destroy_decompress(&Info);
        OutError = "out of memory while decoding it";
        return false;
    }
    while (Info.output_scanline < Info.output_height && Errors.Warnings == 0)
    {
        JSAMPROW Row = Out.BGRA.data() + Stride * Info.output_scanline;
        jpeg_read_scanlines(&Info, &Row, 1);
    }
    if (Errors.Warnings == 0)
    {
        jpeg_finish_decompress(&Info);
    }
    jpeg_destroy_decompress(&Info);
    if (Errors.Warnings > 0)
    {
        OutError = std::string("the JPEG data is damaged: ") + Errors.Message;
        return false;
    }
    return true;
}
} // namespace

EImageFileFormat SniffImageFormat(const uint8_t* Data, size_t Size)
{
    if (Size >= sizeof(PngSignature) && std::memcmp(Data, PngSignature, sizeof(PngSignature)) == 0)
    {
        return EImageFileFormat::Png;
    }
    if (Size >= 3 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF)
    {
        return EImageFileFormat::Jpeg;
    }
    return EImageFileFormat::Unknown;
}

const char* ImageFileExtension(EImageFileFormat Format)
{
    switch (Format)
    {
    case EImageFileFormat::Png:
        return "png";
    case EImageFileFormat::Jpeg:
        return "jpg";
    case EImageFileFormat::Unknown:
        break;
    }
    return "";
}

bool DecodeImage(const uint8_t* Data, size_t Size, FDecodedImage& Out, std::string& OutError,
                 const FImageLimits& Limits)
{
    Out = FDecodedImage{};
    OutError.clear();
    FDecodedImage Result;
    bool bDecoded = false;
    try
    {
        switch (SniffImageFormat(Data, Size))
        {
        case EImageFileFormat::Png:
            bDecoded = DecodePng(Data, Size, Limits, Result, OutError);
            break;
        case EImageFileFormat::Jpeg:
            bDecoded = DecodeJpeg(Data, Size, Limits, Result, OutError);
            break;
        case EImageFileFormat::Unknown:
            OutError = Size == 0 ? "the image is empty" : "it is not a PNG or JPEG image";
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        OutError = "out of memory while decoding it";
        bDecoded = false;
    }
    if (bDecoded)
    {
        Out = std::move(Result);
    }
    return bDecoded;
}

bool ReadImageFileBytes(const std::string& PathText, std::vector<uint8_t>& OutBytes, std::string& OutError,
                        uint64_t MaxFileBytes)
{
    namespace fs = std::filesystem;
    OutBytes.clear();
    std::error_code Code;
    const fs::path Path(PathText);
    const fs::file_status Status = fs::status(Path, Code);
    if (!fs::exists(Status))
    {
        OutError = "the file does not exist";
        return false;
    }
    if (fs::is_directory(Status))
    {
        OutError = "it is a directory, not a file";
        return false;
    }
    if (!fs::is_regular_file(Status))
    {
        OutError = "it is not a regular file";
        return false;
    }
    const uintmax_t Size = fs::file_size(Path, Code);
    if (Code)
    {
        OutError = "the file cannot be read (" + Code.message() + ")";
        return false;
    }
    if (Size > MaxFileBytes)
    {
        OutError = "the file holds " + std::to_string(Size) + " bytes, more than the limit of " +
                   std::to_string(MaxFileBytes);
        return false;
    }
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        OutError = std::string("the file cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    try
    {
        OutBytes.resize(static_cast<size_t>(Size));
    }
    catch (const std::bad_alloc&)
    {
        OutError = "out of memory while reading it";
        return false;
    }
    File.read(reinterpret_cast<char*>(OutBytes.data()), static_cast<std::streamsize>(Size));
    if (static_cast<uintmax_t>(File.gcount()) != Size)
    {
        OutBytes.clear();
        OutError = "the file cannot be read (it changed while it was read)";
        return false;
    }
    return true;
}
