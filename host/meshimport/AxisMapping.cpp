#include "meshimport/AxisMapping.h"

FAxisMapping SourceToEditorAxes(EMeshSourceAxes Axes)
{
    switch (Axes)
    {
    case EMeshSourceAxes::EditorFrame:
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    case EMeshSourceAxes::ZUpRightHanded:
        return {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    case EMeshSourceAxes::FromFormat:
    case EMeshSourceAxes::YUpRightHanded:
        break;
    }
    return {{{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}};
}
