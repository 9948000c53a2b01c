#pragma once
// Texture tests run on the recording device with the engine core started
// once per suite; the capabilities a test changes are restored after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"

class RecordingDeviceTest : public EngineTestSuite<testing::Test>
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = GetGfxDevicePointer();
        m_PreviousUnderlying = GetUnderlyingGfxDevicePointer();
        SetGfxDevice(&device);
        SetUnderlyingGfxDevice(&device);
        m_Caps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Caps;
        SetGfxDevice(m_PreviousDevice);
        SetUnderlyingGfxDevice(m_PreviousUnderlying);
    }
    static std::vector<uint8_t> Write(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        StreamWriteTransfer transfer;
        transfer.GetWriter().InitWrite(cache);
        object.TransferWrite(transfer);
        transfer.GetWriter().EndWrite();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    static void Read(Object& object, const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.assign(bytes.begin(), bytes.end());
        MemoryCacheReader cache(data);
        StreamReadTransfer transfer;
        transfer.GetReader().InitRead(cache, 0, data.size());
        object.TransferRead(transfer);
        transfer.GetReader().EndRead();
    }

    RecordingGfxDevice device;

private:
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDevice* m_PreviousUnderlying = nullptr;
    GraphicsCaps m_Caps;
};
