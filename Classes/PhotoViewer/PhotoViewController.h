#pragma once

// The vault's photo viewer: the pictures of one vault folder in the paging photo browser,
// opened on the tapped one. Its action button mails, copies or exports the picture shown; its
// trash button deletes it from the vault; the slideshow runs at the interval of the settings.
//
// imageList (vault files) and the photo set's photos hold the same pictures in the same
// order at all times.

#include "Classes/PhotoViewer/JXPhotoViewController.h"
#include "Classes/PhotoViewer/PhotoSet.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/MailComposeViewController.h"

#include <vector>

class File;

class PhotoViewController : public JXPhotoViewController,
                            public ActionSheetDelegate,
                            public MailComposeViewControllerDelegate {
public:
    static constexpr int kActionSheetTag = 0;
    static constexpr int kDeleteSheetTag = 1;

    PhotoViewController() = default;

    std::shared_ptr<PhotoSet> photoSet() const { return m_photoSet; }
    void setPhotoSet(const std::shared_ptr<PhotoSet>& photoSet) { m_photoSet = photoSet; }
    const std::vector<std::shared_ptr<File>>& imageList() const { return m_imageList; }
    void setImageList(std::vector<std::shared_ptr<File>> imageList) { m_imageList = std::move(imageList); }
    int initialIndex() const { return m_initialIndex; }
    void setInitialIndex(int index) { m_initialIndex = index; }

    void viewDidLoad() override;
    void displayAction(BarButtonItem& sender) override;
    void deleteAction(BarButtonItem& sender) override;
    void playAction() override;
    void updateChrome() override;

    void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) override;
    // Whatever the composer did, it goes away.
    void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller, MailComposeResult result,
        const std::string& error) override;

    // Commands on the picture shown.
    void saveImage();
    void copyImage();
    void emailImage();
    void deleteImage();

    // The picture shown; null when there is none.
    std::shared_ptr<File> centerFile() const;
    // The photo of a vault picture: its caption, file address and size.
    static std::shared_ptr<Photo> photoForFile(const File& file);

private:
    std::shared_ptr<PhotoSet> m_photoSet;
    std::vector<std::shared_ptr<File>> m_imageList;
    int m_initialIndex { 0 };
    bool m_closing { false };
};
