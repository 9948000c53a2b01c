#include "Runtime/Utilities/ImageResize.h"

#include <cmath>
#include <vector>

#include <stb/stb_image_resize.h>

namespace
{
const int kMaxChannels = 64;

float Mitchell(float x)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return (21.0f * x * x * x - 36.0f * x * x + 16.0f) / 18.0f;
    if (x < 2.0f)
        return (-7.0f * x * x * x + 36.0f * x * x - 60.0f * x + 32.0f) / 18.0f;
    return 0.0f;
}

int EdgeIndex(int i, int size, ImageResizeEdge edge)
{
    if (i >= 0 && i < size)
        return i;
    switch (edge)
    {
    case kImageResizeEdgeReflect:
    {
        const int period = size * 2;
        int m = ((i % period) + period) % period;
        return m < size ? m : period - 1 - m;
    }
    case kImageResizeEdgeWrap: return ((i % size) + size) % size;
    case kImageResizeEdgeZero: return -1;
    default: return i < 0 ? 0 : size - 1;
    }
}

struct Contribution
{
    int first = 0;
    std::vector<float> weights;
};

// stb's sampling rule: output pixel centres mapped into the input; when
// shrinking, the kernel widens by the ratio and is scaled down to match.
std::vector<Contribution> Contributions(int inputSize, int outputSize)
{
    const float scale = float(outputSize) / float(inputSize);
    const float support = 2.0f;
    const float radius = scale >= 1.0f ? support : support / scale;
    std::vector<Contribution> result(outputSize);
    for (int out = 0; out < outputSize; ++out)
    {
        const float centre = (float(out) + 0.5f) / scale;
        const int first = int(std::floor(centre - radius));
        const int last = int(std::ceil(centre + radius));
        Contribution& c = result[out];
        c.first = first;
        float total = 0.0f;
        for (int i = first; i <= last; ++i)
        {
            const float distance = float(i) + 0.5f - centre;
            const float w = scale >= 1.0f ? ImageResizeFilter6(distance) : ImageResizeFilter6(distance * scale) * scale;
            c.weights.push_back(w);
            total += w;
        }
        if (total != 0.0f)
            for (float& w : c.weights)
                w /= total;
    }
    return result;
}

void ResizeFilter6(const float* input, int inW, int inH, float* output, int outW, int outH, int channels,
                   ImageResizeEdge edge)
{
    // Horizontal pass into a temporary of outW x inH, then vertical.
    const std::vector<Contribution> columns = Contributions(inW, outW);
    const std::vector<Contribution> rows = Contributions(inH, outH);
    std::vector<float> temp(size_t(outW) * inH * channels, 0.0f);
    for (int y = 0; y < inH; ++y)
        for (int x = 0; x < outW; ++x)
        {
            float* dst = &temp[(size_t(y) * outW + x) * channels];
            const Contribution& c = columns[x];
            for (size_t k = 0; k < c.weights.size(); ++k)
            {
                const int sx = EdgeIndex(c.first + int(k), inW, edge);
                if (sx < 0)
                    continue;
                const float* src = &input[(size_t(y) * inW + sx) * channels];
                for (int ch = 0; ch < channels; ++ch)
                    dst[ch] += src[ch] * c.weights[k];
            }
        }
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
        {
            float* dst = &output[(size_t(y) * outW + x) * channels];
            for (int ch = 0; ch < channels; ++ch)
                dst[ch] = 0.0f;
            const Contribution& c = rows[y];
            for (size_t k = 0; k < c.weights.size(); ++k)
            {
                const int sy = EdgeIndex(c.first + int(k), inH, edge);
                if (sy < 0)
                    continue;
                const float* src = &temp[(size_t(sy) * outW + x) * channels];
                for (int ch = 0; ch < channels; ++ch)
                    dst[ch] += src[ch] * c.weights[k];
            }
        }
}
} // namespace

float ImageResizeFilter6(float x)
{
    if (std::fabs(x) >= 2.0f)
        return 0.0f;
    return (Mitchell(x) + 0.074074075f) * 27.0f / 35.0f;
}

bool ImageResizeFloat(const float* input, int inputWidth, int inputHeight, float* output, int outputWidth,
                      int outputHeight, int channels, int filter, ImageResizeEdge edge)
{
    if (input == nullptr || output == nullptr || inputWidth <= 0 || inputHeight <= 0 || outputWidth <= 0 ||
        outputHeight <= 0 || channels <= 0 || channels > kMaxChannels || filter < 0 || filter >= kImageResizeFilterCount)
        return false;
    if (edge < kImageResizeEdgeClamp || edge > kImageResizeEdgeZero)
        edge = kImageResizeEdgeClamp;
    if (filter == 6)
    {
        ResizeFilter6(input, inputWidth, inputHeight, output, outputWidth, outputHeight, channels, edge);
        return true;
    }
    return stbir_resize_float_generic(input, inputWidth, inputHeight, 0, output, outputWidth, outputHeight, 0, channels,
                                      STBIR_ALPHA_CHANNEL_NONE, 0, stbir_edge(edge), stbir_filter(filter),
                                      STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}
