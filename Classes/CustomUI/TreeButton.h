#pragma once

// The plus/minus button of a folder-tree row: it knows its row's folder and shows minus while
// the folder is expanded, plus otherwise.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <memory>

class Directory;

class TreeButton : public Button {
public:
    explicit TreeButton(const QRectF& frame = {});

    const std::shared_ptr<Directory>& targetDir() const { return m_targetDir; }
    void setTargetDir(const std::shared_ptr<Directory>& directory) { m_targetDir = directory; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    void setMinusNormalImage(const Image& image) { m_minusNormalImage = image; }
    void setMinusHighlightedImage(const Image& image) { m_minusHighlightedImage = image; }
    void setPlusNormalImage(const Image& image) { m_plusNormalImage = image; }
    void setPlusHighlightedImage(const Image& image) { m_plusHighlightedImage = image; }

private:
    std::shared_ptr<Directory> m_targetDir;
    bool m_expanded { false };
    Image m_minusNormalImage;
    Image m_minusHighlightedImage;
    Image m_plusNormalImage;
    Image m_plusHighlightedImage;
};
