#pragma once

#include <unistd.h>

namespace tarnwick {

// Owns an open file descriptor (or a negative value for none) and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int value) : m_value(value) { }
    ~FileDescriptor()
    {
        if (m_value >= 0)
            ::close(m_value);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_value; }
    bool isOpen() const { return m_value >= 0; }

private:
    int m_value;
};

} // namespace tarnwick
