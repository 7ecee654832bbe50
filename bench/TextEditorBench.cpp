// The text editor on big text files: how long the first screen takes (the editor pushed, its
// file read, laid out where it shows and drawn), a keystroke at the end of the text (typed,
// laid out, drawn) and a save (Done, Save: the whole body encoded and written through the
// protected write). Beside the save, its floor: the same bytes written through the same
// protected write (temporary file, write, fsync, rename) with nothing to encode, in the same
// round, which of the two goes first alternating; "x floor" is the median of the rounds'
// ratios. bench/text-editor-bench builds it in Release and runs it; goals for a 16 MiB file:
// first screen <= 1 s, keystroke <= 50 ms, save <= 1 s.
//
// Usage: TextEditorBench [runs]
// Texts, made here: 16 MiB of short lines (UTF-8, and UTF-16 with its byte order mark), one
// line of 1 MiB, and one line of 16 MiB. The big ones stop short of the editor's limit by the
// keystrokes typed into them, so every keystroke is taken and the saved file opens again.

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

// A text's bytes in UTF-16, little-endian, with its byte order mark.
std::string utf16WithMark(const std::string& utf8)
{
    const QString text = QString::fromStdString(utf8);
    std::string bytes = "\xFF\xFE";
    bytes.reserve(size_t(2 + 2 * text.size()));
    for (const QChar unit : text) {
        bytes += char(unit.unicode() & 0xFF);
        bytes += char(unit.unicode() >> 8);
    }
    return bytes;
}

enum class Form { Utf8, Utf16 };

// What typing `typed` at the end of `text` makes of the file.
std::string withTyped(const std::string& text, const std::string& typed, Form form)
{
    return text + (form == Form::Utf16 ? utf16WithMark(typed).substr(2) : typed);
}

double millisecondsToWrite(const std::string& path, const Value::Data& bytes)
{
    QElapsedTimer timer;
    timer.start();
    if (!FileManager::writeData(bytes, path))
        std::fprintf(stderr, "%s: not written\n", path.c_str());
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> open;
    std::vector<double> keystroke;
    std::vector<double> save;
    std::vector<double> floor;
};

void run(const std::string& name, const std::string& text, Form form, int runs)
{
    std::string typed;
    for (int key = 0; key < keystrokes; ++key)
        typed += key % 10 == 9 ? '\n' : 'x';
    const std::string saved = withTyped(text, typed, form);
    const Value::Data savedBytes(saved.begin(), saved.end());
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
        const int end = int(body->plainText().size());
        body->setSelectedRange({ end, 0 });
        body->scrollRangeToVisible({ end, 0 });
        renderScreen(screen);
        for (int key = 0; key < keystrokes; ++key) {
            timer.restart();
            body->insertText(std::string(1, typed[size_t(key)]));
            renderScreen(screen);
            figures.keystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        }

        // Like the save, the floor replaces a file of the text's size.
        const std::string floorPath = FileSystem::join(folder->path(), "floor.txt");
        FileSystem::writeAtomically(floorPath, text);
        if (round % 2 == 1)
            figures.floor.push_back(millisecondsToWrite(floorPath, savedBytes));
        timer.restart();
        editor->btnDone_Pressed();
        editor->navigationItem()->rightBarButtonItem()->press();
        figures.save.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (round % 2 == 0)
            figures.floor.push_back(millisecondsToWrite(floorPath, savedBytes));
        if (FileSystem::readTextFile(path) != saved)
            std::fprintf(stderr, "%s: the saved file is not what was typed\n", name.c_str());
        window->setRootViewController(nullptr);
        FileManager::remove();
    }
    std::vector<double> worstKeys = figures.keystroke;
    std::vector<double> ratios;
    for (size_t round = 0; round < figures.save.size(); ++round)
        ratios.push_back(figures.save[round] / std::max(figures.floor[round], 1e-3));
    std::printf("%-24s first screen %6.1f ms   keystroke %4.1f ms (max %5.1f)   save %6.1f ms   floor %5.1f ms   (%.1f x floor)\n",
        name.c_str(), median(figures.open), median(figures.keystroke), *std::max_element(worstKeys.begin(), worstKeys.end()),
        median(figures.save), median(figures.floor), median(ratios));
}

}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
    std::printf("median of %d runs (keystroke: of %d each)\n", runs, keystrokes);
    const size_t big = TextEditorViewController::maximumEditableBytes - keystrokes;
    run("16 MiB of lines", prose(big, true), Form::Utf8, runs);
    // Two bytes a unit, the mark and the keystrokes' two bytes each.
    run("16 MiB of lines, UTF-16", utf16WithMark(prose((big - keystrokes - 2) / 2, true)), Form::Utf16, runs);
    run("one line of 1 MiB", prose(mebibyte, false), Form::Utf8, runs);
    run("one line of 16 MiB", prose(big, false), Form::Utf8, runs);
    return 0;
}
