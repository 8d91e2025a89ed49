// How drawn pixels meet the picture: replaced, alpha-blended or added, and the draw alpha that
// untextured and textured draws take from the current colour.
#pragma once

class OpenGLRainbows;

// a = 0: blending off when the alpha test is on as the mode is set, else ordinary alpha blending;
// the choice holds until the next mode, so an alpha test switched off afterwards
// (SetAlphaTestCmd(1.0)) leaves a plain copy. a < 0 ordinary alpha blending; a > 0 additive.
// The draw alpha is 1 for 0, else |a| up to 1; the colour becomes white with that alpha.
void ApplyBlendMode(OpenGLRainbows& ctx, float a);
