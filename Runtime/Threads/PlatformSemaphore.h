#pragma once

#include <semaphore.h>

// Counting semaphore every blocking wait between engine threads rests on.
// Created with count 0; Wait blocks without a time limit.
class PlatformSemaphore
{
public:
    void Create();
    void Destroy();
    void Wait();
    void Signal();
    // Releases the semaphore and makes a fresh one with count 0.
    void Reset();

private:
    sem_t m_Semaphore;
};
