#include "Pal/Xml/DeferredChildren.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace Pal::Xml
{
    namespace
    {
        DeferredChildren* InstalledIn(const tinyxml2::XMLDocument* document)
        {
            return document == nullptr ? nullptr : static_cast<DeferredChildren*>(document->GetUserData());
        }

        // Prints each deferred child in a scratch document just before its element ends. The text
        // goes straight into the string handed out at the end: a document of many entries is not
        // copied out of the printer's own buffer once more.
        class DeferringPrinter : public tinyxml2::XMLPrinter
        {
        public:
            explicit DeferringPrinter(bool compact) : tinyxml2::XMLPrinter(nullptr, compact) {}

            std::string TakeText() { return std::move(text_); }

            void Write(const char* data, std::size_t size) override { text_.append(data, size); }

            void Putc(char character) override { text_.push_back(character); }

            void PrintSpace(int depth) override { text_.append(4 * static_cast<std::size_t>(std::max(depth, 0)), ' '); }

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
                    const std::size_t start = text_.size();
                    text_.resize(start + static_cast<std::size_t>(length) + 1);
                    std::vsnprintf(&text_[start], static_cast<std::size_t>(length) + 1, format, arguments);
                    text_.resize(start + static_cast<std::size_t>(length));
                }
                va_end(arguments);
            }

            bool VisitExit(const tinyxml2::XMLElement& element) override
            {
                if (const DeferredChildren::Source* source = DeferredSourceOf(element))
                {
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
            std::string text_;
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
        DeferredChildren* const installed = InstalledIn(element->GetDocument());
        if (installed == nullptr)
        {
            for (std::size_t index = 0; index < count; ++index)
                writeChild(index, element);
            return;
        }
        if (installed->SourceOf(*element) != nullptr)
            Pal::Throw("Element already has deferred children");
        Source& source = installed->sources_[element];
        source = Source{count, std::move(writeChild)};
        element->SetUserData(&source);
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
