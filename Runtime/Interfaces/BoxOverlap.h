#pragma once
// Overlap of axis-aligned boxes, four at a time: the raycast interface's
// test of query boxes against a list of boxes.

#include <cstdint>

// Four boxes in structure-of-arrays form, one lane per box.
struct BoxLanes4
{
    float centerX[4];
    float centerY[4];
    float centerZ[4];
    float extentX[4];
    float extentY[4];
    float extentZ[4];
};

// One box: centre and half extents (24 bytes).
struct BoxCenterExtents
{
    float centerX;
    float centerY;
    float centerZ;
    float extentX;
    float extentY;
    float extentZ;
};
static_assert(sizeof(BoxCenterExtents) == 24, "boxes are six floats");

// True as soon as one of the boxes overlaps one of the four lane boxes on
// all three axes (touching faces count); false for none or a count of 0.
bool AnyBoxOverlaps4(const BoxLanes4& lanes, const BoxCenterExtents* boxes, int count);
