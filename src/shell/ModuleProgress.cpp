/*
 * Builds the reports' progress frame with its bar, sized in twips and turned into pixels at 15 to
 * one. reset hides the frame at the start length, and each advance shows it and adds one step.
 */
#include "shell/ModuleProgress.h"

#include <QFrame>

namespace tavrel {

namespace {
int pixels(int twips)
{
    // Integer division truncates: one step from the start gives 485 twips, or 32 pixels.
    return twips / 15;
}
} // namespace

ProgressShapes::ProgressShapes(QWidget* parent)
{
    m_frame = new QFrame(parent);
    m_frame->setObjectName(QStringLiteral("Shape2"));
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setFixedSize(pixels(kFrameTwips), 18);
    m_bar = new QFrame(m_frame);
    m_bar->setObjectName(QStringLiteral("Shape1"));
    m_bar->setStyleSheet(QStringLiteral("background: #1f6fb2;"));
    m_bar->move(2, 2);
    m_bar->setFixedHeight(14);
    reset();
}

void ProgressShapes::reset()
{
    m_twips = kStartTwips;
    m_bar->setFixedWidth(pixels(m_twips));
    m_frame->hide();
}

void ProgressShapes::advance()
{
    m_frame->show();
    m_bar->show();
    // Checked before adding, so the bar can pass 8000: from 7835 one step reaches 8185 and then
    // stops.
    if (m_twips < kFullTwips)
        m_twips += kStepTwips;
    m_bar->setFixedWidth(pixels(m_twips));
}

void AdvanceProgress(ProgressShapes& shapes)
{
    shapes.advance();
}

} // namespace tavrel
