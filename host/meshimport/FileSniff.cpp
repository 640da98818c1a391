#include "meshimport/FileSniff.h"

#include <algorithm>
#include <cctype>

namespace
{
bool StartsWith(std::string_view Text, std::string_view Prefix)
{
    return Text.substr(0, Prefix.size()) == Prefix;
}

// The first character after a UTF-8 byte order mark and white space, or 0.
char FirstSignificant(std::string_view Head)
{
    if (StartsWith(Head, "\xEF\xBB\xBF"))
    {
        Head.remove_prefix(3);
    }
    for (char C : Head)
    {
        if (!std::isspace(static_cast<unsigned char>(C)))
        {
            return C;
        }
    }
    return 0;
}

bool LooksBinary(std::string_view Head)
{
    return std::any_of(Head.begin(), Head.end(), [](char C) { return C == '\0'; });
}
} // namespace

EMeshFileFormat MeshFileFormatFromExtension(std::string_view Extension)
{
    std::string Lower;
    for (char C : Extension)
    {
        if (C != '.')
        {
            Lower += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        }
    }
    if (Lower == "gltf")
    {
        return EMeshFileFormat::GltfJson;
    }
    if (Lower == "glb")
    {
        return EMeshFileFormat::GltfBinary;
    }
    if (Lower == "obj")
    {
        return EMeshFileFormat::Obj;
    }
    return EMeshFileFormat::Other;
}

std::string DescribeFileStart(std::string_view Head)
{
    if (StartsWith(Head, "\x89PNG"))
    {
        return "a PNG image";
    }
    if (StartsWith(Head, "\xFF\xD8\xFF"))
    {
        return "a JPEG image";
    }
    if (StartsWith(Head, "glTF"))
    {
        return "a binary glTF file";
    }
    if (StartsWith(Head, "PK\x03\x04"))
    {
        return "a ZIP archive";
    }
    if (LooksBinary(Head))
    {
        return "binary data";
    }
    const char First = FirstSignificant(Head);
    if (First == '{' || First == '[')
    {
        return "JSON text";
    }
    return "text";
}

std::string CheckFileStart(EMeshFileFormat Format, std::string_view Head)
{
    switch (Format)
    {
    case EMeshFileFormat::GltfBinary:
        if (!StartsWith(Head, "glTF"))
        {
            return "it is not a binary glTF file (no 'glTF' header); it looks like " +
                   DescribeFileStart(Head);
        }
        break;
    case EMeshFileFormat::GltfJson:
        if (LooksBinary(Head) || FirstSignificant(Head) != '{')
        {
            return "it is not a glTF JSON file (it does not start with '{'); it looks like " +
                   DescribeFileStart(Head);
        }
        break;
    case EMeshFileFormat::Obj:
        if (LooksBinary(Head) || FirstSignificant(Head) == '{')
        {
            return "it is not an OBJ text file; it looks like " + DescribeFileStart(Head);
        }
        break;
    case EMeshFileFormat::Other:
        break;
    }
    return {};
}
