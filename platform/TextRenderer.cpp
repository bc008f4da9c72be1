/*
 * Gets the renderer from OpenModule, passing Points and Dpi on unchanged.
 */
#include "platform/TextRenderer.h"

#include "platform/ModuleTable.h"

std::unique_ptr<TTextRenderer> OpenTextRenderer(double Points, double Dpi) {
    return OpenModule(TextModule, Points, Dpi);
}
