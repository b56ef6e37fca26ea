// Texts as a screen reader walks them: by character, word, sentence and line, at every offset,
// answered at once whatever the text. Qt 6.4's own answer never comes back for a word at the end
// of a text, or at the start of "-1.5", ".5" or "-": a guard ends the run if a query hangs.

#include "AppFixture.h"
#include "platform/qt/FlipTransition_p.h"

#include <QAccessible>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Aborts the whole run when the code it guards has not returned within `limit`: a query that
// loops for ever fails the run instead of hanging it.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : m_what(std::move(what))
        , m_thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_returned.wait_for(lock, limit, [this] { return m_done; })) {
                std::fprintf(stderr, "\n%s did not return within %lld s\n", m_what.c_str(),
                    static_cast<long long>(limit.count()));
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_returned.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    bool m_done = false;
    std::thread m_thread;
};

constexpr std::chrono::seconds queryLimit {20};

enum class Side { At, Before, After };
const char* nameOf(Side side) { return side == Side::At ? "at" : side == Side::Before ? "before" : "after"; }

struct Kind {
    const char* name;
    QAccessible::TextBoundaryType boundary;
};
const Kind kinds[] = {{"character", QAccessible::CharBoundary}, {"word", QAccessible::WordBoundary},
    {"sentence", QAccessible::SentenceBoundary}, {"line", QAccessible::LineBoundary}};

struct Answer {
    QString text;
    int start = -1;
    int end = -1;
    bool operator==(const Answer&) const = default;
};

std::string describe(const Answer& a)
{
    return "'" + a.text.toStdString() + "' (" + std::to_string(a.start) + ", " + std::to_string(a.end) + ")";
}

Answer ask(QAccessibleTextInterface& text, Side side, QAccessible::TextBoundaryType boundary, int offset)
{
    Answer a;
    a.start = a.end = -7; // neither offset may be left unset
    if (side == Side::At)
        a.text = text.textAtOffset(offset, boundary, &a.start, &a.end);
    else if (side == Side::Before)
        a.text = text.textBeforeOffset(offset, boundary, &a.start, &a.end);
    else
        a.text = text.textAfterOffset(offset, boundary, &a.start, &a.end);
    return a;
}

// What a reader should get, from the pieces a text falls into: the piece that holds the character
// at `offset`; at the end, where there is no character, the last piece (but no character); and
// that piece's neighbours. Nothing (-1, -1) where there is no such piece.
Answer expected(const std::vector<QString>& pieces, bool characters, Side side, int offset)
{
    std::vector<Answer> spans;
    int at = 0;
    for (const QString& piece : pieces) {
        spans.push_back({piece, at, at + static_cast<int>(piece.size())});
        at += static_cast<int>(piece.size());
    }
    const int length = at;
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length || spans.empty())
        return {};
    int holder = -1; // the index of the piece at the offset, or one past the last for none
    for (size_t i = 0; i < spans.size(); ++i)
        if (spans[i].start <= offset && offset < spans[i].end)
            holder = static_cast<int>(i);
    if (offset == length)
        holder = characters ? static_cast<int>(spans.size()) : static_cast<int>(spans.size()) - 1;
    const int wanted = side == Side::At ? holder : side == Side::Before ? holder - 1 : holder + 1;
    if (wanted < 0 || wanted >= static_cast<int>(spans.size()))
        return {};
    return spans[static_cast<size_t>(wanted)];
}

struct TextCase {
    const char* name;
    QString text;
    std::vector<QString> words; // words and the runs between them, as Unicode cuts them
    std::vector<QString> sentences; // none: the whole text
    std::vector<QString> lines; // none: the whole text
};

const TextCase textCases[] = {
    {"negativeConstant", "-1.5", {"-", "1.5"}, {}, {}},
    {"leadingPoint", ".5", {".", "5"}, {}, {}},
    {"signAlone", "-", {"-"}, {}, {}},
    {"negativeZero", "-0.00000", {"-", "0.00000"}, {}, {}},
    {"exponent", "1e-30", {"1e", "-", "30"}, {}, {}},
    {"rowText", "f(-6.28) = ", {"f", "(-", "6.28", ") = "}, {}, {}},
    {"plainConstant", "1.00000", {"1.00000"}, {}, {}},
    {"traceStep", "x equals -1.73, f equals 3.21",
        {"x", " ", "equals", " -", "1.73", ", ", "f", " ", "equals", " ", "3.21"}, {}, {}},
    {"threeSentences", "Trace mode. Left and right move along the curve. Escape leaves.",
        {"Trace", " ", "mode", ". ", "Left", " ", "and", " ", "right", " ", "move", " ", "along", " ", "the",
            " ", "curve", ". ", "Escape", " ", "leaves", "."},
        {"Trace mode. ", "Left and right move along the curve. ", "Escape leaves."}, {}},
    {"twoLines", "Trace mode.\nEscape leaves.", {"Trace", " ", "mode", ".\n", "Escape", " ", "leaves", "."},
        {"Trace mode.\n", "Escape leaves."}, {"Trace mode.\n", "Escape leaves."}},
    {"empty", "", {}, {}, {}},
};

std::vector<QString> piecesOf(const TextCase& c, QAccessible::TextBoundaryType boundary)
{
    const auto whole = [&c](const std::vector<QString>& given) {
        return given.empty() && !c.text.isEmpty() ? std::vector<QString> {c.text} : given;
    };
    switch (boundary) {
    case QAccessible::CharBoundary: {
        std::vector<QString> characters; // the texts are all ASCII: one character a piece
        for (QChar ch : c.text)
            characters.push_back(QString(ch));
        return characters;
    }
    case QAccessible::WordBoundary:
        return c.words;
    case QAccessible::SentenceBoundary:
        return whole(c.sentences);
    default:
        return whole(c.lines);
    }
}

class ReadableText : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
    }

    QLineEdit* field() const { return qobject_cast<QLineEdit*>(widgetOf(vc->valueField)); }
    QAccessibleTextInterface* fieldText() const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widgetOf(vc->valueField));
        return iface ? iface->textInterface() : nullptr;
    }
};

TEST_F(ReadableText, TheFieldAnswersEveryOffsetByCharacterWordSentenceAndLine)
{
    ASSERT_NE(field(), nullptr);
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.name);
        vc->valueField->setText(c.text.toStdString());
        ASSERT_EQ(field()->text(), c.text);
        QAccessibleTextInterface* text = fieldText();
        ASSERT_NE(text, nullptr);
        const int length = static_cast<int>(c.text.size());

        std::ostringstream wrong;
        {
            Watchdog guard("a text query on the field holding '" + c.text.toStdString() + "'", queryLimit);
            for (const Kind& kind : kinds) {
                const std::vector<QString> pieces = piecesOf(c, kind.boundary);
                ASSERT_EQ(
                    pieces.empty() ? QString() : std::accumulate(pieces.begin(), pieces.end(), QString()),
                    c.text)
                    << kind.name << " pieces of the table";
                const bool characters = kind.boundary == QAccessible::CharBoundary;
                for (Side side : {Side::At, Side::Before, Side::After})
                    for (int offset = -3; offset <= length + 1; ++offset) {
                        if (offset == -2)
                            continue; // the cursor, below
                        const Answer got = ask(*text, side, kind.boundary, offset);
                        const Answer want = expected(pieces, characters, side, offset);
                        if (got != want)
                            wrong << "\n  " << kind.name << " " << nameOf(side) << " " << offset << ": "
                                  << describe(got) << ", expected " << describe(want);
                    }
                // Offset -2 is the cursor.
                if (length > 1) {
                    field()->setCursorPosition(1);
                    for (Side side : {Side::At, Side::Before, Side::After})
                        if (ask(*text, side, kind.boundary, -2) != expected(pieces, characters, side, 1))
                            wrong << "\n  " << kind.name << " " << nameOf(side)
                                  << " the cursor at 1: " << describe(ask(*text, side, kind.boundary, -2));
                }
            }
        }
        EXPECT_TRUE(wrong.str().empty())
            << "the field holding '" << c.text.toStdString() << "':" << wrong.str();
    }
}

// Every accessible under `root` that offers its text to a reader.
void collectTexts(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& found, int depth = 0)
{
    if (!root || depth > 20)
        return;
    if (root->textInterface())
        found.push_back(root);
    for (int i = 0; i < root->childCount(); ++i)
        collectTexts(root->child(i), found, depth + 1);
}

// Walks a text piece by piece the way a reader does, and checks that the pieces follow one
// another with no gap or overlap from the start to the end, each with the text it spans.
std::string walkProblems(QAccessibleTextInterface& text)
{
    const QString all = text.text(0, text.characterCount());
    const int length = static_cast<int>(all.size());
    std::ostringstream wrong;
    for (const Kind& kind : kinds) {
        int reached = 0;
        for (int offset = 0; offset < length; offset = reached) {
            const Answer at = ask(text, Side::At, kind.boundary, offset);
            const Answer next = ask(text, Side::After, kind.boundary, offset);
            if (at.start != offset || at.end <= offset || at.text != all.mid(at.start, at.end - at.start)) {
                wrong << "\n  " << kind.name << " at " << offset << ": " << describe(at);
                break;
            }
            if (at.end < length && next.start != at.end) {
                wrong << "\n  " << kind.name << " after " << offset << ": " << describe(next)
                      << ", the piece at it ends at " << at.end;
                break;
            }
            reached = at.end;
        }
    }
    return wrong.str();
}

TEST_F(ReadableText, EveryTextAReaderCanWalkIsWalkedToItsEnd)
{
    vc->valueField->setText("-1.5");
    bool sawField = false;
    // What a reader finds in the window now: each text is walked at once, while it is there.
    const auto walkEveryText = [&](const char* screen) {
        SCOPED_TRACE(screen);
        std::vector<QAccessibleInterface*> texts;
        collectTexts(QAccessible::queryAccessibleInterface(window()), texts);
        for (QAccessibleInterface* iface : texts) {
            const std::string name = iface->text(QAccessible::Name).toStdString();
            sawField = sawField || iface->object() == widgetOf(vc->valueField);
            Watchdog guard(std::string("walking the text of '") + name + "' on " + screen, queryLimit);
            const std::string wrong = walkProblems(*iface->textInterface());
            EXPECT_TRUE(wrong.empty()) << "'" << name << "':" << wrong;
        }
    };
    walkEveryText("the main screen");
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(0.5);
    walkEveryText("the values panel");
    vc->doneButtonPressed();
    runLoop->advance(0.5);
    vc->info(nullptr);
    runLoop->advance(platform::FlipTransition::duration + 0.1);
    walkEveryText("the info screen");
    EXPECT_TRUE(sawField) << "the field offers its text to a reader";
}

} // namespace
