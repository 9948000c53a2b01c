#pragma once
// Encodes test fixtures with libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

inline std::vector<uint8_t> EncodeOgg(int channels, int rate, const std::vector<float>& interleaved, float quality = 0.6f)
{
    std::vector<uint8_t> bytes;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
        return bytes;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    ogg_page page;
    ogg_packet packet, comment, code;
    auto put = [&bytes](const ogg_page& p) {
        bytes.insert(bytes.end(), p.header, p.header + p.header_len);
        bytes.insert(bytes.end(), p.body, p.body + p.body_len);
    };
    vorbis_analysis_headerout(&vd, &vc, &packet, &comment, &code);
    ogg_stream_packetin(&os, &packet);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    while (ogg_stream_flush(&os, &page) != 0)
        put(page);
    const size_t frames = interleaved.size() / size_t(channels);
    size_t done = 0;
    bool end = false;
    while (!end)
    {
        const size_t chunk = frames - done < 1024 ? frames - done : 1024;
        if (chunk == 0)
            vorbis_analysis_wrote(&vd, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&vd, int(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&vd, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet))
            {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                {
                    put(page);
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return bytes;
}

// A sine of `frequency` Hz at `amplitude`, interleaved, the same on every channel.
inline std::vector<float> Sine(int channels, int rate, int frames, float frequency, float amplitude)
{
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(amplitude * float(__builtin_sin(2.0 * 3.14159265358979 * frequency * i / rate)));
    return out;
}
