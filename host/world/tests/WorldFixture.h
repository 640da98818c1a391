#pragma once

// A fresh editor world per test, torn down (with the undo history) and collected afterwards.

#include "object/GarbageCollection.h"
#include "object/Transaction.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>

class WorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        static int Counter = 0;
        std::string Error;
        World = UWorld::CreateWorld(EWorldType::Editor, "TestMap" + std::to_string(Counter++), &Error);
        ASSERT_NE(World, nullptr) << Error;
    }
    void TearDown() override
    {
        FTransactionBuffer::Get().Reset("test finished");
        if (World)
        {
            World->DestroyWorld();
        }
        CollectGarbage();
    }

    UWorld* World = nullptr;
};
