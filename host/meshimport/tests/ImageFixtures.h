#pragma once

// Small images for the texture tests, encoded with libpng and libjpeg-turbo, a textured glTF quad, and files
// written from bytes.

#include <nlohmann/json.hpp>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace ImageFixtures
{
// RGBA8 texels, rows top to bottom, as a PNG file's bytes.
inline std::vector<uint8_t> EncodePng(int Width, int Height, const std::vector<uint8_t>& RGBA)
{
    png_image Image;
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    Image.width = static_cast<png_uint_32>(Width);
    Image.height = static_cast<png_uint_32>(Height);
    Image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t Size = 0;
    png_image_write_to_memory(&Image, nullptr, &Size, 0, RGBA.data(), 0, nullptr);
    std::vector<uint8_t> Bytes(Size);
    png_image_write_to_memory(&Image, Bytes.data(), &Size, 0, RGBA.data(), 0, nullptr);
    Bytes.resize(Size);
    return Bytes;
}

// RGB8 texels, rows top to bottom, as a JPEG file's bytes (best quality, no chroma subsampling).
inline std::vector<uint8_t> EncodeJpeg(int Width, int Height, const std::vector<uint8_t>& RGB)
{
    jpeg_compress_struct Info;
    jpeg_error_mgr Errors;
    Info.err = jpeg_std_error(&Errors);
    jpeg_create_compress(&Info);
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&Info, &Buffer, &Size);
    Info.image_width = static_cast<JDIMENSION>(Width);
    Info.image_height = static_cast<JDIMENSION>(Height);
    Info.input_components = 3;
    Info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, 100, TRUE);
    for (int C = 0; C < 3; ++C)
    {
        Info.comp_info[C].h_samp_factor = 1;
        Info.comp_info[C].v_samp_factor = 1;
    }
    jpeg_start_compress(&Info, TRUE);
    while (Info.next_scanline < Info.image_height)
    {
        JSAMPROW Row = const_cast<uint8_t*>(RGB.data()) + size_t(Info.next_scanline) * Width * 3;
        jpeg_write_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    std::vector<uint8_t> Bytes(Buffer, Buffer + Size);
    std::free(Buffer);
    return Bytes;
}

// A 2 x 2 image: red, green / blue, half-transparent white (RGBA, top row first).
inline std::vector<uint8_t> TwoByTwoRGBA()
{
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
}

inline void WriteBytes(const std::filesystem::path& Path, const std::vector<uint8_t>& Bytes)
{
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

inline void WriteText(const std::filesystem::path& Path, const std::string& Text)
{
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
}

inline std::string Base64(const std::vector<uint8_t>& Bytes)
{
    static const char* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string Out;
    for (size_t I = 0; I < Bytes.size(); I += 3)
    {
        const uint32_t Chunk = (uint32_t(Bytes[I]) << 16) |
                               (I + 1 < Bytes.size() ? uint32_t(Bytes[I + 1]) << 8 : 0) |
                               (I + 2 < Bytes.size() ? uint32_t(Bytes[I + 2]) : 0);
        Out += Alphabet[(Chunk >> 18) & 63];
        Out += Alphabet[(Chunk >> 12) & 63];
        Out += I + 1 < Bytes.size() ? Alphabet[(Chunk >> 6) & 63] : '=';
        Out += I + 2 < Bytes.size() ? Alphabet[Chunk & 63] : '=';
    }
    return Out;
}

// A glTF quad (two UV channels, the same in both) with one primitive per image, each with its own material
// "M<i>" (base colour factor (0.5, 0.25, 1, 1)) textured by that image: an object of the glTF "images" array,
// where {"bufferView": ...} embeds Png in the buffer. TexCoord picks the UV channel. The glTF text.
inline std::string TexturedQuadGltf(const std::vector<nlohmann::json>& Images,
                                    const std::vector<uint8_t>& Png, int TexCoord = 0)
{
    using FJson = nlohmann::json;
    std::vector<uint8_t> Blob;
    auto Append = [&](const void* Data, size_t Size)
    {
        const size_t Offset = Blob.size();
        Blob.resize(Offset + Size);
        std::memcpy(Blob.data() + Offset, Data, Size);
        while (Blob.size() % 4)
        {
            Blob.push_back(0);
        }
        return Offset;
    };
    const float Positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float UVs[] = {0, 1, 1, 1, 1, 0, 0, 0};
    const uint16_t Indices[] = {0, 1, 2, 0, 2, 3};
    FJson Views = FJson::array();
    Views.push_back(
        {{"buffer", 0}, {"byteOffset", Append(Positions, sizeof(Positions))}, {"byteLength", 48}});
    Views.push_back({{"buffer", 0}, {"byteOffset", Append(UVs, sizeof(UVs))}, {"byteLength", 32}});
    Views.push_back({{"buffer", 0}, {"byteOffset", Append(Indices, sizeof(Indices))}, {"byteLength", 12}});
    FJson Primitives = FJson::array(), Materials = FJson::array(), Textures = FJson::array();
    FJson ImageList = FJson::array();
    for (size_t I = 0; I < Images.size(); ++I)
    {
        FJson Image = Images[I];
        if (Image.contains("bufferView"))
        {
            Views.push_back(
                {{"buffer", 0}, {"byteOffset", Append(Png.data(), Png.size())}, {"byteLength", Png.size()}});
            Image = {{"bufferView", Views.size() - 1}, {"mimeType", "image/png"}};
        }
        ImageList.push_back(Image);
        Textures.push_back({{"source", I}});
        Materials.push_back({{"name", "M" + std::to_string(I)},
                             {"pbrMetallicRoughness",
                              {{"baseColorFactor", {0.5, 0.25, 1.0, 1.0}},
                               {"baseColorTexture", {{"index", I}, {"texCoord", TexCoord}}}}}});
        Primitives.push_back({{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 1}, {"TEXCOORD_1", 1}}},
                              {"indices", 2},
                              {"material", I}});
    }
    const FJson Document = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"mesh", 0}}}},
        {"meshes", {{{"primitives", Primitives}}}},
        {"materials", Materials},
        {"textures", Textures},
        {"images", ImageList},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", 4},
           {"type", "VEC3"},
           {"min", {0, 0, 0}},
           {"max", {1, 1, 0}}},
          {{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
          {{"bufferView", 2}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}}}},
        {"bufferViews", Views},
        {"buffers",
         {{{"byteLength", Blob.size()}, {"uri", "data:application/octet-stream;base64," + Base64(Blob)}}}}};
    return Document.dump();
}
} // namespace ImageFixtures
