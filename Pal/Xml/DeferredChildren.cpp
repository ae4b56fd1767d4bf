#include "Pal/Xml/DeferredChildren.h"

#include "Pal/AlignedBuffer.h"
#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace Pal::Xml
{
    namespace
    {
        DeferredChildren* InstalledIn(const tinyxml2::XMLDocument* document)
        {
            return document == nullptr ? nullptr : static_cast<DeferredChildren*>(document->GetUserData());
        }

        // A text that grows in blocks of their own pages. A string that outgrows its block moves to
        // one twice as large, and holds both for a while: a long answer printed that way took twice
        // and more its size at its peak. Here each full block stays where it is, and at the end each
        // goes back to the system as soon as it is copied into the one string handed out, so that
        // printing holds little more than the text. A short text never leaves its first string.
        class BlockText
        {
        public:
            void Append(const char* data, std::size_t size)
            {
                tail_.append(data, size);
                MoveFullTail();
            }

            void Append(std::size_t count, char character)
            {
                tail_.append(count, character);
                MoveFullTail();
            }

            // Room for length more bytes at the end, to be cut back to what is used (Shrink).
            char* Extend(std::size_t length)
            {
                const std::size_t start = tail_.size();
                tail_.resize(start + length);
                return &tail_[start];
            }

            void Shrink(std::size_t removed)
            {
                tail_.resize(tail_.size() - std::min(removed, tail_.size()));
                MoveFullTail();
            }

            std::string Take()
            {
                if (blocks_.empty())
                    return std::move(tail_);
                std::size_t total = tail_.size();
                for (const Pal::AlignedBuffer& block : blocks_)
                    total += static_cast<std::size_t>(block.GetSize());
                std::string text;
                text.reserve(total);
                for (Pal::AlignedBuffer& block : blocks_)
                {
                    text.append(reinterpret_cast<const char*>(block.GetData()), static_cast<std::size_t>(block.GetSize()));
                    block.Clear();
                }
                blocks_.clear();
                text.append(tail_);
                tail_ = std::string();
                return text;
            }

        private:
            static constexpr std::size_t BlockBytes = 1048576;

            void MoveFullTail()
            {
                if (tail_.size() < BlockBytes)
                    return;
                Pal::AlignedBuffer block(static_cast<std::int32_t>(tail_.size()));
                std::memcpy(block.GetData(), tail_.data(), tail_.size());
                blocks_.push_back(std::move(block));
                // The tail's string is kept for the next block: its memory is reused, not given back.
                tail_.clear();
            }

            std::vector<Pal::AlignedBuffer> blocks_;
            std::string tail_;
        };

        // Elements made in a document, below the parent given.
        class DocumentElementWriter : public ElementWriter
        {
        public:
            explicit DocumentElementWriter(tinyxml2::XMLElement* parent) : open_{parent} {}

            void Open(const char* name) override
            {
                tinyxml2::XMLElement* const element = open_.back()->GetDocument()->NewElement(name);
                open_.back()->InsertEndChild(element);
                open_.push_back(element);
            }

            void Attribute(const char* name, const char* value) override { open_.back()->SetAttribute(name, value); }

            void Close() override
            {
                if (open_.size() > 1)
                    open_.pop_back();
            }

        private:
            std::vector<tinyxml2::XMLElement*> open_;
        };

        // Elements printed where they are written, as tinyxml2's printer prints an element of the
        // document with those attributes: opened, each attribute pushed, closed, in the printer's mode.
        class PrintingElementWriter : public ElementWriter
        {
        public:
            PrintingElementWriter(tinyxml2::XMLPrinter& printer, bool compact) : printer_(printer), compact_(compact) {}

            void Open(const char* name) override { printer_.OpenElement(name, compact_); }

            void Attribute(const char* name, const char* value) override { printer_.PushAttribute(name, value); }

            void Close() override { printer_.CloseElement(compact_); }

        private:
            tinyxml2::XMLPrinter& printer_;
            const bool compact_;
        };

        // Prints each deferred child in a scratch document just before its element ends, or straight
        // from its writer.
        class DeferringPrinter : public tinyxml2::XMLPrinter
        {
        public:
            explicit DeferringPrinter(bool compact) : tinyxml2::XMLPrinter(nullptr, compact) {}

            std::string TakeText() { return text_.Take(); }

            void Write(const char* data, std::size_t size) override { text_.Append(data, size); }

            void Putc(char character) override { text_.Append(1, character); }

            void PrintSpace(int depth) override { text_.Append(4 * static_cast<std::size_t>(std::max(depth, 0)), ' '); }

            void Print(const char* format, ...) override
            {
                std::va_list arguments;
                va_start(arguments, format);
                std::va_list measuring;
                va_copy(measuring, arguments);
                const int length = std::vsnprintf(nullptr, 0, format, measuring);
                va_end(measuring);
                if (length > 0)
                {
                    // vsnprintf writes a terminating null, which is cut off again.
                    char* const room = text_.Extend(static_cast<std::size_t>(length) + 1);
                    std::vsnprintf(room, static_cast<std::size_t>(length) + 1, format, arguments);
                    text_.Shrink(1);
                }
                va_end(arguments);
            }

            bool VisitExit(const tinyxml2::XMLElement& element) override
            {
                if (const DeferredChildren::Source* source = DeferredSourceOf(element))
                {
                    if (source->printChild)
                    {
                        // The children's parent is the element being printed, so they print in its mode.
                        PrintingElementWriter writer(*this, CompactMode(element));
                        for (std::size_t index = 0; index < source->count; ++index)
                            source->printChild(index, writer);
                        return tinyxml2::XMLPrinter::VisitExit(element);
                    }
                    for (std::size_t index = 0; index < source->count; ++index)
                    {
                        tinyxml2::XMLElement* const holder = EmptyHolder();
                        source->writeChild(index, holder);
                        for (const tinyxml2::XMLElement* child = holder->FirstChildElement(); child != nullptr;
                             child = child->NextSiblingElement())
                            child->Accept(this);
                    }
                }
                return tinyxml2::XMLPrinter::VisitExit(element);
            }

        private:
            BlockText text_;
            // Deleting the holder's children gives their nodes back to the scratch document's pools,
            // where the next child's are taken from: clearing the document instead would free and
            // allocate the pools' blocks again for every child.
            tinyxml2::XMLElement* EmptyHolder()
            {
                if (holder_ == nullptr)
                {
                    holder_ = scratch_.NewElement("deferred");
                    scratch_.InsertEndChild(holder_);
                }
                holder_->DeleteChildren();
                return holder_;
            }

            // Only an element with user data is looked up: of a document's elements, few are deferred.
            static const DeferredChildren::Source* DeferredSourceOf(const tinyxml2::XMLElement& element)
            {
                if (element.GetUserData() == nullptr)
                    return nullptr;
                const DeferredChildren* installed = InstalledIn(element.GetDocument());
                return installed == nullptr ? nullptr : installed->SourceOf(element);
            }

            tinyxml2::XMLDocument scratch_;
            tinyxml2::XMLElement* holder_ = nullptr;
        };
    }

    DeferredChildren::DeferredChildren(tinyxml2::XMLDocument& document) : document_(document)
    {
        document_.SetUserData(this);
    }

    DeferredChildren::~DeferredChildren()
    {
        document_.SetUserData(nullptr);
    }

    void DeferredChildren::Add(tinyxml2::XMLElement* element, std::size_t count, WriteChild writeChild)
    {
        CheckNotNull(element, "element");
        CheckNotNull(writeChild, "writeChild");
        if (InstalledIn(element->GetDocument()) == nullptr)
        {
            for (std::size_t index = 0; index < count; ++index)
                writeChild(index, element);
            return;
        }
        AddSource(element, Source{count, std::move(writeChild), nullptr});
    }

    void DeferredChildren::AddPrinted(tinyxml2::XMLElement* element, std::size_t count, PrintChild printChild)
    {
        CheckNotNull(element, "element");
        CheckNotNull(printChild, "printChild");
        if (InstalledIn(element->GetDocument()) == nullptr)
        {
            DocumentElementWriter writer(element);
            for (std::size_t index = 0; index < count; ++index)
                printChild(index, writer);
            return;
        }
        AddSource(element, Source{count, nullptr, std::move(printChild)});
    }

    void DeferredChildren::AddSource(tinyxml2::XMLElement* element, Source source)
    {
        DeferredChildren* const installed = InstalledIn(element->GetDocument());
        if (installed->SourceOf(*element) != nullptr)
            Pal::Throw("Element already has deferred children");
        Source& kept = installed->sources_[element];
        kept = std::move(source);
        element->SetUserData(&kept);
    }

    const DeferredChildren::Source* DeferredChildren::SourceOf(const tinyxml2::XMLElement& element) const
    {
        const auto found = sources_.find(&element);
        if (found == sources_.end() || element.GetUserData() != &found->second)
            return nullptr;
        return &found->second;
    }

    std::string DeferredChildren::Print(const tinyxml2::XMLNode& node, bool compact)
    {
        DeferringPrinter printer(compact);
        node.Accept(&printer);
        return printer.TakeText();
    }
}
