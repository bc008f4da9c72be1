/*
 * Passes the size and resolution to the text module, opening it.
 */
#include "platform/graphics/TextRenderer.h"

#include "platform/process/ModuleTable.h"

std::unique_ptr<TTextRenderer> OpenTextRenderer(double Points, double Dpi) {
    return OpenModule(TextModule, Points, Dpi);
}
