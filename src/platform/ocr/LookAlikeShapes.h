#pragma once
// Settling a look-alike by the zone's own print: a nought and an O, or a one and an I, are
// told apart far better by comparing the shape with one of the same zone whose kind its
// neighbours settle (the noughts of "1003") than by any rule about shapes in general. The
// same face, size and scan print both.
#include "platform/imaging/PixImage.h"
#include "platform/ocr/OcrEngine.h"

namespace Ocr {

// Glyphs whose ink boxes differ by less than this share of the reference's size (or a
// pixel) and whose ink agrees in at least kSameShapeAgreement of the pixels either inks are
// one shape.
inline constexpr double kSameShapeSize = 0.05;
inline constexpr double kSameShapeAgreement = 0.8;
// A character read as a nought whose ink is this much wider than a settled nought of the
// zone (at the same height) is an O.
inline constexpr double kWiderThanNought = 1.2;

// For each character of a zone reading (image: the zone as recognised) reported a look-alike
// (type 6, value 3): where a character of its pair stands in the same reading settled by its
// neighbours (a digit between digits, a letter between letters, read with no doubt) and has
// its very shape, the look-alike becomes that character and is no longer reported; where the
// look-alike is read as a nought and is clearly wider than a settled nought, it becomes an O.
// Returns how many look-alikes were settled.
int settleLookAlikesByShape(QList<OcrEvent>& events, const PixImage& image);

} // namespace Ocr
