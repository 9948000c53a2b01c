#include "platform/opengles/EAGLContext.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
TEST(EAGLContext, MakesContextsOfBothAPIsCurrentWithoutSurface)
{
    ASSERT_TRUE(EAGLIsAvailable());
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3})
    {
        SCOPED_TRACE(int(api));
        EAGLContext* context = EAGLContext::Create(api);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->API(), api);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
        EXPECT_EQ(EAGLContext::CurrentContext(), context);
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(std::strncmp(version, "OpenGL ES ", 10), 0) << version;
        EXPECT_TRUE(context->PresentRenderbuffer());
        EAGLContext::Destroy(context);
        EXPECT_EQ(EAGLContext::CurrentContext(), nullptr);
    }
}

TEST(EAGLContext, CurrentContextIsPerThreadAndSharedObjectsAreVisible)
{
    EAGLContext* main = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(main, nullptr);
    EAGLContext* worker = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, main);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(main));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    glFinish();

    bool sharedSeen = false;
    EAGLContext* seenOnThread = main;
    std::thread thread([&] {
        seenOnThread = EAGLContext::CurrentContext();
        if (EAGLContext::SetCurrentContext(worker))
        {
            sharedSeen = glIsBuffer(buffer) == GL_TRUE;
            EAGLContext::SetCurrentContext(nullptr);
        }
    });
    thread.join();
    EXPECT_EQ(seenOnThread, nullptr);
    EXPECT_TRUE(sharedSeen);
    // A context current elsewhere cannot be presented from here.
    EXPECT_FALSE(worker->PresentRenderbuffer());

    glDeleteBuffers(1, &buffer);
    EAGLContext::Destroy(worker);
    EAGLContext::Destroy(main);
}

TEST(EAGLContext, RefusesUnknownAPI)
{
    EXPECT_EQ(EAGLContext::Create(EAGLRenderingAPI(4)), nullptr);
    EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr));
}
} // namespace
