#pragma once
// Screen units: 15 twips per pixel at 96 dpi.
namespace twips {
constexpr int kPerPixel = 15;
constexpr int fromPixels(int px) { return px * kPerPixel; }
constexpr int toPixels(int tw) { return tw / kPerPixel; }
constexpr double toPixelsF(double tw) { return tw / kPerPixel; }
}
