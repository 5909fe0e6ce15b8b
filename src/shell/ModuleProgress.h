#pragma once

class QFrame;
class QWidget;

namespace tavrel {

// The progress bar of the reports menu: a bar (Shape1) inside a frame
// (Shape2), measured in twips (15 to a pixel) as the reports lay it out.
class ProgressShapes
{
public:
    static constexpr int kStartTwips = 135;
    static constexpr int kStepTwips = 350;
    static constexpr int kFullTwips = 8000;
    static constexpr int kFrameTwips = 8775;

    explicit ProgressShapes(QWidget* parent);

    QFrame* bar() const { return m_bar; }
    QFrame* frame() const { return m_frame; }
    int barTwips() const { return m_twips; }
    void reset();

    // Shows both shapes and lengthens the bar by one step, unless it is
    // already full.
    void advance();

private:
    QFrame* m_frame;
    QFrame* m_bar;
    int m_twips = kStartTwips;
};

// The shared procedure the reports call after each stage.
void AdvanceProgress(ProgressShapes& shapes);

} // namespace tavrel
