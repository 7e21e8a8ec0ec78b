import { EditorView } from '@codemirror/view'

/// The note editor's base look; the markdown classes are styled in editor.css.
export const mdTheme = EditorView.theme({
  '&': { fontSize: '13px', color: 'var(--text-primary)', backgroundColor: 'transparent' },
  '.cm-content': {
    padding: '8px',
    caretColor: 'var(--text-primary)',
    fontFamily: 'inherit',
    lineHeight: '1.6',
    fontSynthesis: 'style',
  },
  '.cm-line': { padding: '0' },
  '&.cm-focused': { outline: 'none' },
  '.cm-selectionBackground, &.cm-focused .cm-selectionBackground, ::selection': {
    backgroundColor: 'color-mix(in srgb, var(--accent-blue) 30%, transparent)',
  },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--text-primary)' },
  '.cm-placeholder': { color: 'var(--text-muted)', opacity: '0.75', fontStyle: 'italic' },
})
