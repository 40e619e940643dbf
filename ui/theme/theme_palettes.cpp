/*
 * Builds the fixed palettes of the Light and Dark themes and tells dark palettes from light ones.
 * LightPalette and DarkPalette each fill a TPaletteColours with their own colours and pass it to
 * MakePalette. MakePalette maps the fields onto palette roles and then adds the disabled and
 * inactive overrides. IsDarkPalette reads only the window colour back, so it works on any palette,
 * not just these two.
 */
#include "ui/theme/theme_palettes.h"

#include <QColor>

namespace larkvault {

namespace {

// The colours of one palette; the disabled ones keep at least 4.5:1 against the
// window, so a greyed-out caption still reads.
struct TPaletteColours {
    QColor Window;
    QColor WindowText;
    QColor Base;
    QColor AlternateBase;
    QColor Text;
    QColor Button;
    QColor Light;
    QColor Midlight;
    QColor Mid;
    QColor Dark;
    QColor Shadow;
    QColor Highlight;
    QColor HighlightedText;
    QColor Link;
    QColor LinkVisited;
    QColor ToolTipBase;
    QColor ToolTipText;
    QColor PlaceholderText;
    QColor BrightText;
    // The three Disabled fields are read only for the Disabled colour group; every other field is
    // set for all groups at once.
    QColor DisabledText;
    QColor DisabledBase;
    QColor DisabledHighlight;
};

// Sets each role for all colour groups first, and only then overrides the Disabled and Inactive
// groups. In the other order, the all-group calls would overwrite those overrides.
QPalette MakePalette(const TPaletteColours& c) {
    QPalette palette;
    palette.setColor(QPalette::Window, c.Window);
    palette.setColor(QPalette::WindowText, c.WindowText);
    palette.setColor(QPalette::Base, c.Base);
    palette.setColor(QPalette::AlternateBase, c.AlternateBase);
    palette.setColor(QPalette::Text, c.Text);
    palette.setColor(QPalette::Button, c.Button);
    // Button text takes the window's text colour, since the struct has no field of its own for it.
    palette.setColor(QPalette::ButtonText, c.WindowText);
    palette.setColor(QPalette::Light, c.Light);
    palette.setColor(QPalette::Midlight, c.Midlight);
    palette.setColor(QPalette::Mid, c.Mid);
    palette.setColor(QPalette::Dark, c.Dark);
    palette.setColor(QPalette::Shadow, c.Shadow);
    palette.setColor(QPalette::Highlight, c.Highlight);
    palette.setColor(QPalette::HighlightedText, c.HighlightedText);
    palette.setColor(QPalette::Link, c.Link);
    palette.setColor(QPalette::LinkVisited, c.LinkVisited);
    palette.setColor(QPalette::ToolTipBase, c.ToolTipBase);
    palette.setColor(QPalette::ToolTipText, c.ToolTipText);
    palette.setColor(QPalette::PlaceholderText, c.PlaceholderText);
    palette.setColor(QPalette::BrightText, c.BrightText);
    // Disabled window text, field text and button text share one colour, which also serves
    // disabled highlighted text and disabled links below.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, c.DisabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, c.DisabledBase);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.DisabledHighlight);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, c.DisabledText);
    palette.setColor(QPalette::Disabled, QPalette::Link, c.DisabledText);
    // An inactive window's selection stays as readable as an active one's.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, c.Highlight);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, c.HighlightedText);
    return palette;
}

}  // namespace

// The colours of the Light theme; the disabled text and inactive selection rules are added by
// MakePalette.
QPalette LightPalette() {
    return MakePalette({
        .Window = QColor(0xf3, 0xf3, 0xf3),
        .WindowText = QColor(0x1a, 0x1a, 0x1a),
        .Base = QColor(0xff, 0xff, 0xff),
        .AlternateBase = QColor(0xf4, 0xf6, 0xf8),
        .Text = QColor(0x1a, 0x1a, 0x1a),
        .Button = QColor(0xfb, 0xfb, 0xfb),
        .Light = QColor(0xff, 0xff, 0xff),
        .Midlight = QColor(0xe5, 0xe5, 0xe5),
        .Mid = QColor(0xc4, 0xc4, 0xc4),
        .Dark = QColor(0x9e, 0x9e, 0x9e),
        .Shadow = QColor(0x6e, 0x6e, 0x6e),
        .Highlight = QColor(0x00, 0x5f, 0xb8),
        .HighlightedText = QColor(0xff, 0xff, 0xff),
        .Link = QColor(0x00, 0x52, 0xa3),
        .LinkVisited = QColor(0x6a, 0x2b, 0xa0),
        .ToolTipBase = QColor(0xff, 0xf8, 0xdc),
        .ToolTipText = QColor(0x1a, 0x1a, 0x1a),
        .PlaceholderText = QColor(0x6b, 0x6b, 0x6b),
        .BrightText = QColor(0xc4, 0x2b, 0x1c),
        .DisabledText = QColor(0x6b, 0x6b, 0x6b),
        .DisabledBase = QColor(0xf3, 0xf3, 0xf3),
        .DisabledHighlight = QColor(0xd6, 0xd6, 0xd6),
    });
}

// The colours of the Dark theme, passed through the same MakePalette rules as the Light one.
QPalette DarkPalette() {
    return MakePalette({
        .Window = QColor(0x2b, 0x2b, 0x2b),
        .WindowText = QColor(0xe8, 0xe8, 0xe8),
        .Base = QColor(0x1e, 0x1e, 0x1e),
        .AlternateBase = QColor(0x26, 0x28, 0x2b),
        .Text = QColor(0xe8, 0xe8, 0xe8),
        .Button = QColor(0x36, 0x36, 0x36),
        .Light = QColor(0x4a, 0x4a, 0x4a),
        .Midlight = QColor(0x40, 0x40, 0x40),
        .Mid = QColor(0x24, 0x24, 0x24),
        .Dark = QColor(0x1a, 0x1a, 0x1a),
        .Shadow = QColor(0x0d, 0x0d, 0x0d),
        .Highlight = QColor(0x2f, 0x6d, 0xb5),
        .HighlightedText = QColor(0xff, 0xff, 0xff),
        .Link = QColor(0x6c, 0xb4, 0xff),
        .LinkVisited = QColor(0xc3, 0x9b, 0xff),
        .ToolTipBase = QColor(0x3d, 0x38, 0x22),
        .ToolTipText = QColor(0xf0, 0xf0, 0xf0),
        .PlaceholderText = QColor(0x9e, 0x9e, 0x9e),
        .BrightText = QColor(0xff, 0x7b, 0x72),
        .DisabledText = QColor(0x9e, 0x9e, 0x9e),
        .DisabledBase = QColor(0x26, 0x26, 0x26),
        .DisabledHighlight = QColor(0x40, 0x40, 0x40),
    });
}

// Lightness is the mean of the largest and smallest RGB component, from 0 to 255. The Light window
// (0xf3 in each component) gives 243, so it is not dark. The Dark window (0x2b in each) gives 43,
// so it is dark. Only the Window role is read.
bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace larkvault
