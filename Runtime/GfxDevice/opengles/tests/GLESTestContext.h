#pragma once

// A surfaceless OpenGL ES 3 context made current for one test, with the GL
// layer bound to it at the level the device uses (ES 3.0), and a recorder
// of console lines.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogSystem.h"
#include "platform/opengles/EAGLContext.h"

class GLESTestContext : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EAGLIsAvailable());
        m_Context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
        m_Previous = GetLogPrintHook();
        SetLogPrintHook(&GLESTestContext::Record);
        s_Lines.clear();
        uint32_t level = kGLContextLevelES30;
        api.Init(level);
        ASSERT_EQ(level, uint32_t(kGLContextLevelES30));
    }

    void TearDown() override
    {
        SetLogPrintHook(m_Previous);
        EAGLContext::Destroy(m_Context);
    }

    void Reset() { api.ResetState({0, api.GetCurrentContext()}, {0, api.GetCurrentContext()}); }

    static bool Record(LogType, const char* format, va_list arguments)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, arguments);
        s_Lines.push_back(buffer);
        return false;
    }

    static size_t CountLines(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : s_Lines)
            count += line == text ? 1 : 0;
        return count;
    }

    GLDispatch api;
    EAGLContext* m_Context = nullptr;
    LogPrintHook m_Previous = nullptr;
    static inline std::vector<std::string> s_Lines;
};
