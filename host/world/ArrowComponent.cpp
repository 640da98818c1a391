#include "world/ArrowComponent.h"

#include "object/ClassBuilder.h"
#include "world/ScriptMetadata.h"

TARVIX_IMPLEMENT_CLASS(UArrowComponent, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<UPrimitiveComponent>()
        .Property("ArrowColor", &UArrowComponent::ArrowColor, CPF_DefaultEdit,
                  {{"Category", "ArrowComponent"}, {"ToolTip", "Colour the arrow is drawn in."}})
        .Property("ArrowSize", &UArrowComponent::ArrowSize, CPF_DefaultEdit,
                  {{"Category", "ArrowComponent"},
                   {"ToolTip", "Relative size of the arrow (scales its length)."},
                   {"ClampMin", "0.01"}})
        .Property("ArrowLength", &UArrowComponent::ArrowLength, CPF_DefaultEdit,
                  {{"Category", "ArrowComponent"},
                   {"ToolTip", "Length of the arrow in centimetres at size 1."},
                   {"ClampMin", "0"}})
        .Function("SetArrowColor", &UArrowComponent::SetArrowColor, {Param("NewColor")}, Callable,
                  Meta("Components|Arrow", "Sets the colour of the arrow (linear, stored as sRGB)."))
        .Function("SetArrowFColor", &UArrowComponent::SetArrowFColor, {Param("NewColor")}, Callable,
                  Meta("Components|Arrow", "Sets the colour of the arrow as an 8-bit colour."))
        .Function("SetArrowSize", &UArrowComponent::SetArrowSize, {Param("NewSize")}, Callable,
                  Meta("Components|Arrow", "Sets the relative size of the arrow."))
        .Function("SetArrowLength", &UArrowComponent::SetArrowLength, {Param("NewLength")}, Callable,
                  Meta("Components|Arrow", "Sets the length of the arrow at size 1, in centimetres."));
}
