// TRgnTextBlock: a paragraph of text with inline pictures, laid out into lines of pieces (used
// for test questions and answers). A picture stands at a 1-based character position of the text;
// that character is a placeholder and is not shown. Words wrap at blanks; a word longer than the
// block is broken at the block's width.
//
// The pieces are cached pictures: each is rendered once, when it is first shown (a block out of
// sight costs its layout only), and Draw only blends them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rgn/core/object.h"

// One laid-out piece of a text block: its picture, size in pixels and, for a picture, its
// position in the text.
class TTextBlockItem {
 public:
  TTextBlockItem();
  virtual ~TTextBlockItem() = default;

  // Pictures: the 1-based character position in the block's text; stored, laid out by Layout.
  int Position() const { return position_; }
  void SetPosition(int position) { position_ = position; }
  // The piece's picture, rendered first when something changed since it was last rendered.
  TBitmap& Bitmap() {
    if (due_) {
      due_ = false;
      Render();
    }
    return bitmap_;
  }
  const TBitmap& Bitmap() const { return const_cast<TTextBlockItem*>(this)->Bitmap(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w);   // store; the picture is rendered again at its next reading
  void SetHeight(int h);  // store; the picture is rendered again at its next reading
  // The picture at Width x Height, cleared to transparent.
  virtual void Render();
  // Draws the piece with its top-left corner at (x, y) through a canvas: for a block drawn at a
  // scale other than 1, where the cached picture would come out enlarged. The base draws nothing.
  virtual void DrawAt(TCanvas& canvas, int x, int y) const {
    (void)canvas;
    (void)x;
    (void)y;
  }

 protected:
  TBitmap bitmap_;
  int position_ = 0;
  int width_ = 0, height_ = 0;
  bool due_ = true;  // Render before the picture is read
};

class TTextBlockPictureItem : public TTextBlockItem {
 public:
  const TBitmap* Picture() const { return picture_.get(); }
  // A copy of `picture` (or the picture itself, moved in); the item takes its size.
  void SetPicture(const TBitmap& picture);
  void SetPicture(TBitmap&& picture);
  void Render() override;
  void DrawAt(TCanvas& canvas, int x, int y) const override;

 private:
  std::unique_ptr<TBitmap> picture_;
};

class TTextBlockTextItem : public TTextBlockItem {
 public:
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);  // set by the block before SetText; if different: rendered again
  const std::string& Text() const { return text_; }
  // Store; size := measured text + 1 pixel each way (rendered when first read).
  void SetText(const std::string& s);
  void Render() override;
  void DrawAt(TCanvas& canvas, int x, int y) const override;

 private:
  TFont font_;
  std::string text_;
};

// A piece of a line as FitText finds it.
struct TFitPiece {
  std::string Text;   // empty: no whole word fits (word wrap only)
  int EndIndex = 0;   // 1-based index of the last byte of the piece's last character
  int Width = 0;      // pixels
  bool HasSpace = false;
};

// Fits as much of s[start..min(len, length)] (1-based byte indices of the UTF-8 text, `start` at
// a character's first byte; pieces end at a character's last byte) as possible into maxWidth pixels. What fits
// whole is returned as it is. Otherwise, with wordWrap, the piece ends at the last blank before the
// overflow (Text empty when there is none; EndIndex then marks where the block width cut the
// word); without it the piece ends at the last character that fits. A piece always holds at least
// one character, so callers always move on.
TFitPiece FitText(const TFont& font, std::string_view s, int start, bool wordWrap, int maxWidth,
                  int len);

class TRgnTextBlock : public TRgnObject {
 public:
  struct TLine {
    int Height = 0;
    int FirstPiece = 0;
    int PieceCount = 0;
  };

  TRgnTextBlock(int width, int height);
  ~TRgnTextBlock() override;

  const std::string& Text() const { return text_; }
  // If different: store, Draw (a Draw lays the text out first when it changed since Layout).
  void SetText(const std::string& s);

  // Adds a copy of `bitmap` standing at `position` (1-based; add in increasing order).
  TTextBlockPictureItem& AddPicture(int position, const TBitmap& bitmap);
  TTextBlockPictureItem& AddPicture(int position, TBitmap&& bitmap);  // the picture moved in
  int PictureCount() const { return int(pictures_.size()); }
  TTextBlockPictureItem& PictureAt(int i) { return *pictures_.at(std::size_t(i)); }
  // The picture drawn at (x, y) of the block (own coordinates, as laid out last), or null.
  const TTextBlockPictureItem* PictureAtPoint(int x, int y) const;
  // Lays Text and the pictures out into Lines; returns the total height (the caller sets it).
  // Drawing does it too when the text or the pictures changed since.
  int Layout();
  const std::vector<TTextBlockItem*>& Pieces() const { return pieces_; }
  const std::vector<TLine>& Lines() const { return lines_; }
  bool AutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool b);  // if different: store; when set, the block is drawn again

  void Draw() override;

 private:
  void AddText(const std::string& text);
  void LayOutSegment(std::string_view segment, int& x);

  std::vector<std::unique_ptr<TTextBlockPictureItem>> pictures_;
  std::vector<std::unique_ptr<TTextBlockTextItem>> textItems_;
  std::vector<TTextBlockItem*> pieces_;
  std::vector<TLine> lines_;
  std::string text_;
  bool autoHeight_ = false;
  bool laidOut_ = true;  // Lines show the text and the pictures
};
