#include "Runtime/Graphics/GraphicsFormat.h"

#include <algorithm>

namespace
{
// One descriptor per GraphicsFormat, in value order.
const FormatDesc kFormatTable[kFormatCount] = {
    {0, 0, 0, 0, {4, 4, 4, 5}, 0, 0, 0, 28, 0, 0, "None", 0x0}, // 0
    {1, 1, 1, 1, {0, 4, 4, 5}, 4, 4, 63, 16, 1, 0, "", 0x1C}, // 1
    {2, 1, 1, 1, {0, 1, 4, 5}, 4, 4, 62, 25, 2, 0, "", 0x1C}, // 2
    {3, 1, 1, 1, {0, 1, 2, 5}, 4, 4, 3, 28, 3, 0, "", 0x1C}, // 3
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 4, 4, 0, 3, 1, "", 0x101C}, // 4
    {1, 1, 1, 1, {0, 4, 4, 5}, 8, 8, 63, 16, 1, 0, "", 0x18}, // 5
    {2, 1, 1, 1, {0, 1, 4, 5}, 8, 8, 62, 25, 2, 0, "", 0x18}, // 6
    {3, 1, 1, 1, {0, 1, 2, 5}, 8, 8, 3, 28, 3, 0, "", 0x18}, // 7
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 8, 4, 0, 3, 1, "", 0x1018}, // 8
    {1, 1, 1, 1, {0, 4, 4, 5}, 12, 12, 0, 28, 1, 0, "", 0x28}, // 9
    {2, 1, 1, 1, {0, 1, 4, 5}, 12, 12, 0, 28, 2, 0, "", 0x28}, // 10
    {3, 1, 1, 1, {0, 1, 2, 5}, 12, 12, 0, 28, 3, 0, "", 0x28}, // 11
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 12, 0, 28, 3, 1, "", 0x28}, // 12
    {1, 1, 1, 1, {0, 4, 4, 5}, 16, 16, 0, 28, 1, 0, "", 0x50}, // 13
    {2, 1, 1, 1, {0, 1, 4, 5}, 16, 16, 0, 28, 2, 0, "", 0x50}, // 14
    {3, 1, 1, 1, {0, 1, 2, 5}, 16, 16, 0, 28, 3, 0, "", 0x50}, // 15
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 16, 0, 28, 3, 1, "", 0x50}, // 16
    {1, 1, 1, 1, {0, 4, 4, 5}, 20, 20, 0, 28, 1, 0, "", 0x60}, // 17
    {2, 1, 1, 1, {0, 1, 4, 5}, 20, 20, 0, 28, 2, 0, "", 0x60}, // 18
    {3, 1, 1, 1, {0, 1, 2, 5}, 20, 20, 0, 28, 3, 0, "", 0x60}, // 19
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 20, 0, 28, 3, 1, "", 0x60}, // 20
    {2, 1, 1, 1, {0, 4, 4, 5}, 24, 24, 9, 28, 1, 0, "", 0x18}, // 21
    {4, 1, 1, 1, {0, 1, 4, 5}, 24, 24, 0, 23, 2, 0, "", 0x18}, // 22
    {6, 1, 1, 1, {0, 1, 2, 5}, 24, 24, 0, 28, 3, 0, "", 0x18}, // 23
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 24, 0, 10, 3, 1, "", 0x18}, // 24
    {2, 1, 1, 1, {0, 4, 4, 5}, 28, 28, 0, 28, 1, 0, "", 0x28}, // 25
    {4, 1, 1, 1, {0, 1, 4, 5}, 28, 28, 0, 28, 2, 0, "", 0x28}, // 26
    {6, 1, 1, 1, {0, 1, 2, 5}, 28, 28, 0, 28, 3, 0, "", 0x28}, // 27
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 28, 0, 28, 3, 1, "", 0x28}, // 28
    {2, 1, 1, 1, {0, 4, 4, 5}, 32, 32, 0, 28, 1, 0, "", 0x50}, // 29
    {4, 1, 1, 1, {0, 1, 4, 5}, 32, 32, 0, 28, 2, 0, "", 0x50}, // 30
    {6, 1, 1, 1, {0, 1, 2, 5}, 32, 32, 0, 28, 3, 0, "", 0x50}, // 31
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 32, 0, 24, 3, 1, "", 0x50}, // 32
    {2, 1, 1, 1, {0, 4, 4, 5}, 36, 36, 0, 28, 1, 0, "", 0x60}, // 33
    {4, 1, 1, 1, {0, 1, 4, 5}, 36, 36, 0, 28, 2, 0, "", 0x60}, // 34
    {6, 1, 1, 1, {0, 1, 2, 5}, 36, 36, 0, 28, 3, 0, "", 0x60}, // 35
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 36, 0, 28, 3, 1, "", 0x60}, // 36
    {4, 1, 1, 1, {0, 4, 4, 5}, 0, 40, 0, 28, 1, 0, "", 0x50}, // 37
    {8, 1, 1, 1, {0, 1, 4, 5}, 0, 40, 0, 28, 2, 0, "", 0x50}, // 38
    {12, 1, 1, 1, {0, 1, 2, 5}, 0, 40, 0, 28, 3, 0, "", 0x50}, // 39
    {16, 1, 1, 1, {0, 1, 2, 3}, 0, 40, 0, 28, 3, 1, "", 0x50}, // 40
    {4, 1, 1, 1, {0, 4, 4, 5}, 0, 44, 0, 19, 1, 0, "", 0x60}, // 41
    {8, 1, 1, 1, {0, 1, 4, 5}, 0, 44, 0, 18, 2, 0, "", 0x60}, // 42
    {12, 1, 1, 1, {0, 1, 2, 5}, 0, 44, 0, 28, 3, 0, "", 0x60}, // 43
    {16, 1, 1, 1, {0, 1, 2, 3}, 0, 44, 0, 17, 3, 1, "", 0x60}, // 44
    {2, 1, 1, 1, {0, 4, 4, 5}, 48, 48, 15, 15, 1, 0, "", 0xA0}, // 45
    {4, 1, 1, 1, {0, 1, 4, 5}, 48, 48, 16, 13, 2, 0, "", 0xA0}, // 46
    {6, 1, 1, 1, {0, 1, 2, 5}, 48, 48, 0, 28, 3, 0, "", 0xA0}, // 47
    {8, 1, 1, 1, {0, 1, 2, 3}, 52, 48, 17, 2, 3, 1, "", 0x10A0}, // 48
    {4, 1, 1, 1, {0, 4, 4, 5}, 52, 52, 18, 14, 1, 0, "", 0xA0}, // 49
    {8, 1, 1, 1, {0, 1, 4, 5}, 52, 52, 19, 12, 2, 0, "", 0xA0}, // 50
    {12, 1, 1, 1, {0, 1, 2, 5}, 52, 52, 23, 28, 3, 0, "", 0xA0}, // 51
    {16, 1, 1, 1, {0, 1, 2, 3}, 0, 52, 20, 11, 3, 1, "", 0x10A0}, // 52
    {1, 1, 1, 1, {4, 4, 4, 0}, 8, 8, 0, 28, 1, 0, "", 0x18}, // 53
    {1, 1, 1, 1, {4, 4, 4, 0}, 8, 54, 1, 28, 0, 1, "", 0x18}, // 54
    {2, 1, 1, 1, {4, 4, 4, 0}, 54, 55, 0, 28, 0, 1, "", 0x18}, // 55
    {3, 1, 1, 1, {2, 1, 0, 5}, 3, 57, 8, 28, 3, 0, "", 0x1C}, // 56
    {4, 1, 1, 1, {2, 1, 0, 3}, 4, 57, 14, 20, 3, 1, "", 0x101C}, // 57
    {3, 1, 1, 1, {2, 1, 0, 5}, 7, 59, 8, 28, 3, 0, "", 0x18}, // 58
    {4, 1, 1, 1, {2, 1, 0, 3}, 8, 59, 14, 20, 3, 1, "", 0x18}, // 59
    {3, 1, 1, 1, {2, 1, 0, 5}, 11, 61, 0, 28, 3, 0, "", 0x28}, // 60
    {4, 1, 1, 1, {2, 1, 0, 3}, 12, 61, 0, 28, 3, 1, "", 0x28}, // 61
    {3, 1, 1, 1, {2, 1, 0, 5}, 15, 63, 0, 28, 3, 0, "", 0x50}, // 62
    {4, 1, 1, 1, {2, 1, 0, 3}, 16, 63, 0, 28, 3, 1, "", 0x50}, // 63
    {3, 1, 1, 1, {2, 1, 0, 5}, 19, 65, 0, 28, 3, 0, "", 0x60}, // 64
    {4, 1, 1, 1, {2, 1, 0, 3}, 20, 65, 0, 28, 3, 1, "", 0x60}, // 65
    {2, 1, 1, 1, {0, 1, 2, 3}, 8, 66, 13, 28, 3, 1, "RGBA4", 0x101A}, // 66
    {2, 1, 1, 1, {2, 1, 0, 3}, 66, 67, 2, 5, 3, 1, "BGRA4", 0x101A}, // 67
    {2, 1, 1, 1, {0, 1, 2, 5}, 7, 66, 0, 28, 3, 0, "R5G6B5", 0x101A}, // 68
    {2, 1, 1, 1, {0, 1, 2, 5}, 68, 67, 7, 4, 3, 0, "B5G6B5", 0x101A}, // 69
    {2, 1, 1, 1, {0, 1, 2, 3}, 8, 66, 0, 28, 3, 1, "RGB5A1", 0x101A}, // 70
    {2, 1, 1, 1, {2, 1, 0, 3}, 70, 67, 0, 6, 3, 1, "BGR5A1", 0x101A}, // 71
    {2, 1, 1, 1, {0, 1, 2, 3}, 71, 66, 0, 28, 3, 1, "A1RGB5", 0x101A}, // 72
    {4, 1, 1, 1, {0, 1, 2, 5}, 47, 48, 22, 28, 3, 0, "RGB9E5", 0x92}, // 73
    {4, 1, 1, 1, {0, 1, 2, 5}, 47, 48, 0, 22, 3, 0, "RG11B10", 0x92}, // 74
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 75, 0, 8, 3, 1, "RGB10A2", 0x1A}, // 75
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 76, 0, 28, 3, 1, "RGB10A2", 0x52}, // 76
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 77, 0, 28, 3, 1, "RGB10A2", 0x62}, // 77
    {4, 1, 1, 1, {2, 1, 0, 3}, 75, 78, 0, 8, 3, 1, "BGR10A2", 0x1A}, // 78
    {4, 1, 1, 1, {2, 1, 0, 3}, 76, 79, 0, 28, 3, 1, "BGR10A2", 0x52}, // 79
    {4, 1, 1, 1, {2, 1, 0, 3}, 77, 80, 0, 28, 3, 1, "BGR10A2", 0x62}, // 80
    {4, 1, 1, 1, {2, 1, 0, 3}, 0, 81, 0, 28, 3, 1, "BGR10A2XR", 0x1E}, // 81
    {4, 1, 1, 1, {2, 1, 0, 3}, 0, 82, 0, 28, 3, 1, "BGR10A2XR", 0x1A}, // 82
    {4, 1, 1, 1, {2, 1, 0, 5}, 0, 85, 0, 28, 3, 0, "BGR10XR", 0x1E}, // 83
    {4, 1, 1, 1, {2, 1, 0, 5}, 0, 86, 0, 27, 3, 0, "BGR10XR", 0x1A}, // 84
    {8, 1, 1, 1, {2, 1, 0, 3}, 0, 85, 0, 28, 3, 1, "BGRA10XR", 0x1E}, // 85
    {8, 1, 1, 1, {2, 1, 0, 3}, 0, 86, 0, 26, 3, 1, "BGRA10XR", 0x1A}, // 86
    {4, 1, 1, 1, {3, 0, 1, 2}, 4, 87, 5, 28, 3, 1, "", 0x1C}, // 87
    {4, 1, 1, 1, {3, 0, 1, 2}, 8, 88, 5, 28, 3, 1, "", 0x18}, // 88
    {16, 1, 1, 1, {3, 0, 1, 2}, 52, 89, 6, 28, 3, 1, "", 0xA0}, // 89
    {2, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "D16 UNorm", 0x10A}, // 90
    {3, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "D24 UNorm", 0x10A}, // 91
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 2, 0, "D24 UNorm S8 UInt", 0x30A}, // 92
    {4, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "D32 SFloat", 0x182}, // 93
    {8, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 2, 0, "D32 SFloat S8 UInt", 0x382}, // 94
    {1, 1, 1, 1, {0, 1, 2, 3}, 0, 0, 0, 28, 1, 0, "S8 UInt", 0x242}, // 95
    {8, 4, 4, 1, {0, 1, 2, 5}, 4, 100, 10, 28, 3, 0, "DXT1", 0x1D}, // 96
    {8, 4, 4, 1, {0, 1, 2, 5}, 8, 101, 10, 28, 3, 0, "DXT1", 0x19}, // 97
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 98, 11, 28, 3, 1, "DXT3", 0x1D}, // 98
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 99, 11, 28, 3, 1, "DXT3", 0x19}, // 99
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 100, 12, 28, 3, 1, "DXT5", 0x1D}, // 100
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 101, 12, 28, 3, 1, "DXT5", 0x19}, // 101
    {8, 4, 4, 1, {0, 4, 4, 5}, 8, 0, 26, 28, 1, 0, "BC4", 0x19}, // 102
    {8, 4, 4, 1, {0, 4, 4, 5}, 12, 0, 0, 28, 1, 0, "BC4", 0x29}, // 103
    {16, 4, 4, 1, {0, 1, 4, 5}, 8, 0, 27, 28, 2, 0, "BC5", 0x19}, // 104
    {16, 4, 4, 1, {0, 1, 4, 5}, 12, 0, 0, 28, 2, 0, "BC5", 0x29}, // 105
    {16, 4, 4, 1, {0, 1, 2, 5}, 48, 0, 24, 28, 3, 0, "BC6H", 0x91}, // 106
    {16, 4, 4, 1, {0, 1, 2, 5}, 48, 0, 0, 28, 3, 0, "BC6H", 0xA1}, // 107
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 108, 25, 28, 3, 1, "BC7", 0x1D}, // 108
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 109, 25, 28, 3, 1, "BC7", 0x19}, // 109
    {32, 16, 8, 1, {0, 1, 2, 5}, 4, 114, 30, 28, 3, 0, "PVRTC 2BPP", 0x41D}, // 110
    {32, 16, 8, 1, {0, 1, 2, 5}, 8, 115, 30, 28, 3, 0, "PVRTC 2BPP", 0x419}, // 111
    {32, 8, 8, 1, {0, 1, 2, 5}, 4, 116, 32, 28, 3, 0, "PVRTC 4BPP", 0x41D}, // 112
    {32, 8, 8, 1, {0, 1, 2, 5}, 8, 117, 32, 28, 3, 0, "PVRTC 4BPP", 0x419}, // 113
    {32, 16, 8, 1, {0, 1, 2, 3}, 4, 114, 31, 28, 3, 1, "PVRTC 2BPP", 0x41D}, // 114
    {32, 16, 8, 1, {0, 1, 2, 3}, 8, 115, 31, 28, 3, 1, "PVRTC 2BPP", 0x419}, // 115
    {32, 8, 8, 1, {0, 1, 2, 3}, 4, 116, 33, 28, 3, 1, "PVRTC 4BPP", 0x41D}, // 116
    {32, 8, 8, 1, {0, 1, 2, 3}, 8, 117, 33, 28, 3, 1, "PVRTC 4BPP", 0x419}, // 117
    {8, 4, 4, 1, {0, 1, 2, 5}, 8, 124, 34, 28, 3, 0, "ETC", 0x419}, // 118
    {8, 4, 4, 1, {0, 1, 2, 5}, 4, 123, 45, 28, 3, 0, "ETC2", 0x41D}, // 119
    {8, 4, 4, 1, {0, 1, 2, 5}, 8, 124, 45, 28, 3, 0, "ETC2", 0x419}, // 120
    {8, 4, 4, 1, {0, 1, 2, 3}, 4, 123, 46, 28, 3, 1, "ETC2 punchthrough", 0x41D}, // 121
    {8, 4, 4, 1, {0, 1, 2, 3}, 8, 124, 46, 28, 3, 1, "ETC2 punchthrough", 0x419}, // 122
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 123, 47, 28, 3, 1, "ETC2", 0x41D}, // 123
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 124, 47, 28, 3, 1, "ETC2", 0x419}, // 124
    {8, 4, 4, 1, {0, 4, 4, 5}, 5, 0, 41, 28, 1, 0, "EAC", 0x419}, // 125
    {8, 4, 4, 1, {0, 4, 4, 5}, 10, 0, 42, 28, 1, 0, "EAC", 0x429}, // 126
    {16, 4, 4, 1, {0, 1, 4, 5}, 6, 0, 43, 28, 2, 0, "EAC", 0x419}, // 127
    {16, 4, 4, 1, {0, 1, 4, 5}, 10, 0, 44, 28, 2, 0, "EAC", 0x429}, // 128
    {16, 4, 4, 1, {0, 1, 2, 3}, 4, 129, 48, 28, 3, 1, "ASTC4X4", 0x1D}, // 129
    {16, 4, 4, 1, {0, 1, 2, 3}, 8, 130, 48, 28, 3, 1, "ASTC4X4", 0x19}, // 130
    {16, 5, 5, 1, {0, 1, 2, 3}, 4, 131, 49, 28, 3, 1, "ASTC5X5", 0x1D}, // 131
    {16, 5, 5, 1, {0, 1, 2, 3}, 8, 132, 49, 28, 3, 1, "ASTC5X5", 0x19}, // 132
    {16, 6, 6, 1, {0, 1, 2, 3}, 4, 133, 50, 28, 3, 1, "ASTC6X6", 0x1D}, // 133
    {16, 6, 6, 1, {0, 1, 2, 3}, 8, 134, 50, 28, 3, 1, "ASTC6X6", 0x19}, // 134
    {16, 8, 8, 1, {0, 1, 2, 3}, 4, 135, 51, 28, 3, 1, "ASTC8X8", 0x1D}, // 135
    {16, 8, 8, 1, {0, 1, 2, 3}, 8, 136, 51, 28, 3, 1, "ASTC8X8", 0x19}, // 136
    {16, 10, 10, 1, {0, 1, 2, 3}, 4, 137, 52, 28, 3, 1, "ASTC10X10", 0x1D}, // 137
    {16, 10, 10, 1, {0, 1, 2, 3}, 8, 138, 52, 28, 3, 1, "ASTC10X10", 0x19}, // 138
    {16, 12, 12, 1, {0, 1, 2, 3}, 4, 139, 53, 28, 3, 1, "ASTC12X12", 0x1D}, // 139
    {16, 12, 12, 1, {0, 1, 2, 3}, 8, 140, 53, 28, 3, 1, "ASTC12X12", 0x19}, // 140
    {2, 2, 2, 2, {4, 4, 4, 5}, 0, 0, 21, 28, 3, 0, "YUV", 0x0}, // 141
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 142, 13, 7, 3, 1, "RGBA4", 0x1A}, // 142
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 143, 13, 9, 3, 1, "RGBA4", 0x1A}, // 143
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 0, 13, 1, 3, 1, "RGBA4", 0x11A}, // 144
    {2, 1, 1, 1, {0, 1, 2, 3}, 66, 0, 13, 3, 3, 1, "RGBA4", 0x11A}, // 145
    {2, 2, 2, 2, {4, 4, 4, 5}, 0, 0, 0, 21, 3, 0, "Video", 0x0}, // 146
};

struct FormatPair
{
    GraphicsFormat linear;
    GraphicsFormat sRGB; // 0: no sRGB form
};

const FormatPair kRenderTextureFormats[kRenderTextureFormatTableCount] = {
    {8, 4},   {144, 0}, {48, 0}, {145, 0}, {69, 0}, {67, 0}, {71, 0},  {142, 0}, {75, 0},  {143, 0},
    {24, 0},  {52, 0},  {50, 0}, {46, 0},  {49, 0}, {45, 0}, {5, 0},   {44, 0},  {42, 0},  {41, 0},
    {59, 57}, {146, 0}, {74, 0}, {22, 0},  {32, 0}, {6, 0},  {86, 85}, {84, 83},
};

const FormatPair kTextureFormats[kTextureFormatTableCount] = {
    {0, 0},     {54, 0},    {67, 0},    {7, 3},     {8, 4},     {88, 87},   {89, 0},    {69, 0},    {58, 56},
    {21, 0},    {97, 96},   {99, 98},   {101, 100}, {66, 0},    {59, 57},   {45, 0},    {46, 0},    {48, 0},
    {49, 0},    {50, 0},    {52, 0},    {141, 0},   {73, 0},    {51, 0},    {106, 0},   {109, 108}, {102, 0},
    {104, 0},   {97, 96},   {101, 100}, {111, 110}, {115, 114}, {113, 112}, {117, 116}, {118, 119}, {0, 0},
    {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},     {125, 0},   {126, 0},   {127, 0},   {128, 0},
    {120, 119}, {122, 121}, {124, 123}, {130, 129}, {132, 131}, {134, 133}, {136, 135}, {138, 137}, {140, 139},
    {130, 129}, {132, 131}, {134, 133}, {136, 135}, {138, 137}, {140, 139}, {118, 0},   {124, 0},   {6, 0},
    {5, 0},     {118, 119}, {124, 123},
};

const MSAAUsage kMSAAUsages[4] = {{kUsageRender, 1}, {kUsageMSAA2x, 2}, {kUsageMSAA4x, 4}, {kUsageMSAA8x, 8}};

inline bool HasFlag(GraphicsFormat f, uint32_t flag)
{
    return (kFormatTable[f].flags & flag) != 0;
}
} // namespace

const FormatDesc& GetDesc(GraphicsFormat format)
{
    return kFormatTable[format];
}
uint32_t GetBlockSize(GraphicsFormat format)
{
    return kFormatTable[format].blockSize;
}
uint32_t GetColorComponentCount(GraphicsFormat format)
{
    return kFormatTable[format].colorComponents;
}
uint32_t GetAlphaComponentCount(GraphicsFormat format)
{
    return kFormatTable[format].alphaComponents;
}
bool IsCompressedFormat(GraphicsFormat format)
{
    return HasFlag(format, kFormatPropertyCompressed);
}
bool IsSRGBFormat(GraphicsFormat format)
{
    return HasFlag(format, kFormatPropertySRGB);
}
bool IsDepthFormat(GraphicsFormat format)
{
    return HasFlag(format, kFormatPropertyDepth);
}
bool IsStencilFormat(GraphicsFormat format)
{
    return HasFlag(format, kFormatPropertyStencil);
}
bool IsIEEE754Format(GraphicsFormat format)
{
    return HasFlag(format, kFormatPropertyIEEE754);
}
bool IsIntegerFormat(GraphicsFormat format)
{
    return HasFlag(format, kFormatPropertyInteger);
}

static uint32_t BytesPerComponent(GraphicsFormat format)
{
    const FormatDesc& d = kFormatTable[format];
    const uint32_t components = uint32_t(d.colorComponents) + d.alphaComponents;
    return components == 0 ? 0 : d.blockSize / components;
}

bool Is32BitFloatFormat(GraphicsFormat format)
{
    return IsIEEE754Format(format) && BytesPerComponent(format) == 4;
}
bool Is16BitFloatFormat(GraphicsFormat format)
{
    return IsIEEE754Format(format) && BytesPerComponent(format) == 2;
}
bool Is16BitPackedColorFormat(GraphicsFormat format)
{
    const FormatDesc& d = kFormatTable[format];
    return d.colorComponents >= 3 && d.blockSize == 2 && format <= 140;
}
TextureFormat GetTextureFormat(GraphicsFormat format)
{
    return TextureFormat(kFormatTable[format].textureFormat);
}
RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format)
{
    return RenderTextureFormat(kFormatTable[format].renderTextureFormat);
}

GraphicsFormat GetGraphicsFormatForTextureFormat(TextureFormat format, bool sRGB)
{
    if (format < 0 || format >= kTextureFormatTableCount)
        return kFormatNone;
    const FormatPair& p = kTextureFormats[format];
    return sRGB && p.sRGB != 0 ? p.sRGB : p.linear;
}

GraphicsFormat GetGraphicsFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB)
{
    if (format < 0 || format >= kRenderTextureFormatTableCount)
        return kFormatNone;
    const FormatPair& p = kRenderTextureFormats[format];
    return sRGB && p.sRGB != 0 ? p.sRGB : p.linear;
}

int GetRowSize(int width, GraphicsFormat format)
{
    const FormatDesc& d = kFormatTable[format];
    return d.blockWidth == 0 ? 0 : width * d.blockSize / d.blockWidth;
}

int GetMinTextureSize(GraphicsFormat format)
{
    const FormatDesc& d = kFormatTable[format];
    if (!HasFlag(format, kFormatPropertyBlockSizeIsMinTextureSize))
        return 1;
    return std::max({int(d.blockWidth), int(d.blockHeight), int(d.blockDepth)});
}

uint64_t ComputeImageSize(int width, int height, GraphicsFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int m = GetMinTextureSize(format);
    const uint64_t w = uint64_t(std::max(width, m));
    const uint64_t h = uint64_t(std::max(height, m));
    const FormatDesc& d = kFormatTable[format];
    // PVRTC is sized by bits per pixel over its minimum size; every other
    // block format (ETC and EAC too) in whole blocks.
    if (format >= 110 && format <= 117)
    {
        const uint64_t bpp = (uint64_t(d.blockSize) * 8 / d.blockWidth) / d.blockHeight;
        return (bpp * std::max<uint64_t>(w, d.blockWidth) * std::max<uint64_t>(h, d.blockHeight) + 7) / 8;
    }
    if (IsCompressedFormat(format))
        return uint64_t(d.blockSize) * ((h + d.blockHeight - 1) / d.blockHeight) * ((w + d.blockWidth - 1) / d.blockWidth);
    return w * h * d.blockSize;
}

uint64_t ComputeImageSize(int width, int height, int depth, GraphicsFormat format)
{
    return ComputeImageSize(width, height, format) * uint64_t(std::max(depth, 0));
}

std::string GetFormatString(GraphicsFormat format)
{
    if (format == 0)
        return "None";
    if (format == 53)
        return "Luminance8 UNorm";
    if (format == 141 || format == 146)
        return "YUV";
    const FormatDesc& d = kFormatTable[format];
    std::string s;
    const bool packed = HasFlag(format, kFormatPropertyPacked);
    if (packed)
        s += d.name;
    else if (d.alphaComponents == 1 && d.colorComponents == 0)
        s += "Alpha";
    else
    {
        static const char* const kLetters[4] = {"R", "G", "B", "A"};
        for (uint32_t c : d.swizzle)
            if (c < 4)
                s += kLetters[c];
    }
    if (HasFlag(format, kFormatPropertyCompressed))
    {
        s += " Compressed ";
        s += d.name;
    }
    else if (!packed)
    {
        const uint32_t components = uint32_t(d.colorComponents) + d.alphaComponents;
        s += std::to_string(components == 0 ? 0 : d.blockSize * 8 / components);
    }
    if (!HasFlag(format, kFormatPropertyDepth) && !HasFlag(format, kFormatPropertyStencil))
    {
        const bool isUnsigned = HasFlag(format, kFormatPropertyUnsigned);
        const bool isSigned = HasFlag(format, kFormatPropertySigned);
        if (HasFlag(format, kFormatPropertySRGB))
            s += " sRGB";
        else if (HasFlag(format, kFormatPropertyIEEE754) && isUnsigned)
            s += " UFloat";
        else if (HasFlag(format, kFormatPropertyIEEE754) && isSigned)
            s += " SFloat";
        else if (HasFlag(format, kFormatPropertyNorm) && isUnsigned)
            s += " UNorm";
        else if (HasFlag(format, kFormatPropertyNorm) && isSigned)
            s += " SNorm";
        else if (HasFlag(format, kFormatPropertyInteger) && isUnsigned)
            s += " UInt";
        else if (HasFlag(format, kFormatPropertyInteger) && isSigned)
            s += " SInt";
    }
    return s;
}

int GetSampleCountIndex(int sampleCount)
{
    for (int i = 0; i < 4; ++i)
        if (kMSAAUsages[i].sampleCount == sampleCount)
            return i;
    return 0;
}

MSAAUsage GetMSAAUsage(int index)
{
    return kMSAAUsages[index];
}
