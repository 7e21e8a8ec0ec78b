import type { Extension } from '@codemirror/state'
import { imageTextModeField } from './imageTextMode'
import { linkClickHandlers } from './linkClickHandlers'
import { livePreviewPlugin } from './livePreviewPlugin'
import { tableWidgetField } from './tableDecorations'

/// Shows markdown formatted while typing: syntax hidden off the lines being edited, bullets, task
/// boxes, rules, images and tables drawn. Changes the text only on explicit actions.
export function markdownLivePreview(): Extension {
  return [imageTextModeField, livePreviewPlugin, tableWidgetField, linkClickHandlers]
}
