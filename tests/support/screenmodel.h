// A terminal's screen as the live table's writes leave it: printable
// characters, CR, LF (scrolling at the bottom), and the few ECMA-48
// sequences the table uses (cursor up and down, erase to the line's end and
// below, home). Any other control byte fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TScreenModel {
public:
    TScreenModel(size_t width, size_t height) : width_(width), rows_(height, std::string()) {}

    void Write(const std::string& text)
    {
        for (size_t at = 0; at < text.size(); ++at) {
            char ch = text[at];
            if (ch == '\r') {
                column_ = 0;
            } else if (ch == '\n') {
                Down(true);
            } else if (ch == '\x1b') {
                at = Sequence(text, at);
            } else {
                ASSERT_GE(static_cast<unsigned char>(ch), 0x20) << "control byte " << int(ch);
                ASSERT_LT(column_, width_) << "a line ran past the window's width";
                std::string& row = rows_[row_];
                if (row.size() <= column_)
                    row.resize(column_ + 1, ' ');
                row[column_++] = ch;
            }
        }
    }

    // The screen's rows, trailing blanks dropped.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (std::string row : rows_)
            rows.push_back(row.erase(row.find_last_not_of(' ') + 1));
        return rows;
    }
    size_t CursorRow() const { return row_; }
    size_t CursorColumn() const { return column_; }

private:
    void Down(bool scroll)
    {
        if (row_ + 1 < rows_.size()) {
            ++row_;
        } else if (scroll) {
            rows_.erase(rows_.begin());
            rows_.emplace_back();
        }
    }

    size_t Sequence(const std::string& text, size_t at)
    {
        EXPECT_EQ('[', at + 1 < text.size() ? text[at + 1] : 0);
        size_t end = text.find_first_not_of("0123456789", at + 2);
        EXPECT_NE(std::string::npos, end);
        size_t count = end > at + 2 ? std::stoul(text.substr(at + 2, end - at - 2)) : 1;
        switch (text[end]) {
        case 'A':
            row_ = row_ >= count ? row_ - count : 0;
            break;
        case 'B':
            for (size_t step = 0; step < count; ++step)
                Down(false);
            break;
        case 'K':
            if (rows_[row_].size() > column_)
                rows_[row_].resize(column_);
            break;
        case 'J':
            if (rows_[row_].size() > column_)
                rows_[row_].resize(column_);
            for (size_t row = row_ + 1; row < rows_.size(); ++row)
                rows_[row].clear();
            break;
        case 'H':
            row_ = column_ = 0;
            break;
        default:
            ADD_FAILURE() << "unexpected sequence ending in " << text[end];
        }
        return end;
    }

    size_t width_;
    std::vector<std::string> rows_;
    size_t row_ = 0, column_ = 0;
};
