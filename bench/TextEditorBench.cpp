// The text editor on big text files: how long the first screen takes (the editor pushed, its
// file read, laid out where it shows and drawn), a keystroke at the end of the text (typed,
// laid out, drawn) and a save (Done, Save: the whole body written through the protected write).
// bench/text-editor-bench builds it in Release and runs it; goals for a 16 MiB file: first
// screen <= 1 s, keystroke <= 50 ms, save <= 1 s.
//
// Usage: TextEditorBench [runs]
// Texts, made here: 16 MiB of short lines, one line of 1 MiB, and one line of 16 MiB. The big
// ones stop short of the editor's limit by the keystrokes typed into them, so every keystroke
// is taken and the saved file opens again.

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/TextEditor/TextEditorViewController.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t mebibyte = 1024 * 1024;
constexpr int keystrokes = 30;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Words of ordinary lengths, so lines wrap as prose does.
std::string prose(size_t size, bool lineBreaks)
{
    static const char* words[] = { "the", "vault", "keeps", "notes", "and", "logs", "of", "every", "length", "quietly", "2026-12-15", "12:00:01" };
    std::string text;
    text.reserve(size);
    size_t word = 0;
    size_t lineLength = 0;
    while (text.size() < size) {
        const std::string next = words[word++ % std::size(words)];
        if (lineBreaks && lineLength + next.size() > 72) {
            text += '\n';
            lineLength = 0;
        } else if (!text.empty()) {
            text += ' ';
            ++lineLength;
        }
        text += next;
        lineLength += next.size();
    }
    text.resize(size);
    return text;
}

void renderScreen(QImage& screen)
{
    for (auto& window : Application::shared().windows())
        window->layoutIfNeeded();
    QPainter painter(&screen);
    Renderer::renderScreen(painter);
}

struct Figures {
    std::vector<double> open;
    std::vector<double> keystroke;
    std::vector<double> save;
};

void run(const std::string& name, const std::string& text, int runs)
{
    Figures figures;
    QImage screen(Screen::bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < runs; ++round) {
        QTemporaryDir home;
        Paths::setHomeDirectory(home.path().toStdString());
        FileManager::remove();
        auto folder = FileManager::getDefaultDirectoryForFileType(FileTypeText);
        const std::string path = FileSystem::join(folder->path(), name + ".txt");
        FileSystem::writeAtomically(path, text);
        auto file = std::make_shared<File>();
        file->setName(name + ".txt");
        file->setPath(path);
        file->setParentDirectory(folder);
        file->setType(FileTypeText);
        folder->subelements().push_back(file);

        auto window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        auto navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        window->setRootViewController(navigation);
        renderScreen(screen);

        QElapsedTimer timer;
        timer.start();
        auto editor = std::make_shared<TextEditorViewController>(file);
        navigation->pushViewController(editor, false);
        renderScreen(screen);
        figures.open.push_back(double(timer.nsecsElapsed()) / 1e6);

        auto body = editor->txtView();
        body->becomeFirstResponder();
        const int end = int(QString::fromStdString(text).size());
        body->setSelectedRange({ end, 0 });
        body->scrollRangeToVisible({ end, 0 });
        renderScreen(screen);
        for (int key = 0; key < keystrokes; ++key) {
            timer.restart();
            body->insertText(key % 10 == 9 ? "\n" : "x");
            renderScreen(screen);
            figures.keystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        }

        timer.restart();
        editor->btnDone_Pressed();
        editor->navigationItem()->rightBarButtonItem()->press();
        figures.save.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (FileSystem::fileSize(path).value_or(0) != text.size() + keystrokes)
            std::fprintf(stderr, "%s: the saved file has the wrong size\n", name.c_str());
        window->setRootViewController(nullptr);
        FileManager::remove();
    }
    std::vector<double> worstKeys = figures.keystroke;
    std::printf("%-22s first screen %7.1f ms   keystroke %5.1f ms (max %5.1f)   save %7.1f ms\n", name.c_str(),
        median(figures.open), median(figures.keystroke), *std::max_element(worstKeys.begin(), worstKeys.end()), median(figures.save));
}

}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
    std::printf("median of %d runs (keystroke: of %d each)\n", runs, keystrokes);
    const size_t big = TextEditorViewController::maximumEditableBytes - keystrokes;
    run("16 MiB of lines", prose(big, true), runs);
    run("one line of 1 MiB", prose(mebibyte, false), runs);
    run("one line of 16 MiB", prose(big, false), runs);
    return 0;
}
