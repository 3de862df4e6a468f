// Viewport, projection and the fixed GL state the panel is drawn with.
#pragma once

#include <cstdint>

#include "render/perspective.h"

namespace panel {

// Sets the viewport to the client size (pixels) and a perspective projection:
// 45 degrees vertical field of view, aspect width / height, near 0.1, far
// 100; the model-view matrix becomes the identity. A height of 0 counts as 1.
// Needs the GL context current.
void ResizeViewport(std::int32_t width, std::int32_t height);

// The GL state every frame starts from, set once per context: textures on,
// black clear colour, depth test (less or equal). Needs the context current.
void SetDrawingState();

// Asks desktop GL for its best perspective correction; once per context,
// after SetDrawingState. Not in the web page's build: WebGL has no such hint
// and refuses it.
void SetPerspectiveHint();

}  // namespace panel
