/*
 * Gets the dialogs' text renderer from a separately loaded module, turning both failures, no entry
 * point and no renderer, into an EPlatformError.
 */
#include "platform/TextRenderer.h"

#include <string>

#include "platform/Modules.h"
#include "platform/PlatformError.h"

std::unique_ptr<TTextRenderer> OpenTextRenderer(double Points, double Dpi) {
    // The lookup's result is kept for later calls, null included, so a missing module stays
    // missing.
    static const auto Open =
        FindModuleEntry<decltype(PimzelOpenTextRendererV1)>(TextModuleName, OpenTextRendererSymbol);
    if (Open == nullptr) {
        throw EPlatformError(std::string("cannot load the fonts: ") + TextModuleName +
                             " beside the program is missing, broken or from another version");
    }
    std::string Reason;
    std::unique_ptr<TTextRenderer> Renderer(Open(Points, Dpi, Reason));
    if (Renderer == nullptr) {
        throw EPlatformError(Reason);
    }
    return Renderer;
}
