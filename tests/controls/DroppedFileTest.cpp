/*
 * Checks that droppedFile() turns a host's path pointer into a record with zeros, and passes on a
 * drop message's own record unchanged.
 */
#include "controls/DroppedFile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace zevo;

TEST(DroppedFile, TheHostsPathOrTheDropRecord)
{
    std::string path = "/samples/kick.wav";
    // The message holds a bare pointer into path, which must outlive it.
    const WindowMessage host(nullptr, WindowMessage::idHostDrop, MessageValue::fromPointer(path.data()));
    EXPECT_EQ(droppedFile(host), WindowMessage::DropRecord(path, 0, 0));
    const WindowMessage noPath(nullptr, WindowMessage::idHostDrop, MessageValue());
    EXPECT_EQ(droppedFile(noPath), WindowMessage::DropRecord("", 0, 0));
    const WindowMessage drop(nullptr, WindowMessage::idDrop, nullptr, Point(),
                             WindowMessage::DropRecord(path, 10, 500));
    EXPECT_EQ(droppedFile(drop), WindowMessage::DropRecord(path, 10, 500));
}

} // namespace
