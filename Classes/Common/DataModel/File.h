#pragma once

// A vault file: its kind (the file type code of its name's extension) and, for a video, its
// length in seconds once known.

#include "Classes/Common/DataModel/BaseEntity.h"

class File : public BaseEntity {
public:
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }

    // A copy with the same name, path, parent, move/delete flags, type and duration; never
    // renamable, without thumbnail.
    std::shared_ptr<File> clone() const;

private:
    int m_type { 11 };
    double m_duration { 0.0 };
};
