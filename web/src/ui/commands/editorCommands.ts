/// The card editor's head menu. To add one, see commandDescriptor.ts.
import { Check, Copy, FileImage, ImagePlus, Printer, Search, Share2 } from 'lucide-react'
import type { CommandDescriptor } from './commandDescriptor'

/// The open editor as its head menu sees it.
export interface EditorMenuContext {
  isTodo: boolean
  /// The note has a uid the share server knows it by.
  canShare: boolean
  /// "복사" just succeeded.
  copied: boolean
  /// Every entry but "복사" closes the menu before it acts.
  closeMenu(): void
  copy(): void
  openFind(): void
  saveImage(): void
  openInfographic(): void
  share(): void
  print(): void
}

type EditorCommand = CommandDescriptor<EditorMenuContext>

const closingFirst = (act: (context: EditorMenuContext) => void) => (context: EditorMenuContext) => {
  context.closeMenu()
  act(context)
}

export const EDITOR_HEAD_MENU: readonly EditorCommand[] = [
  {
    id: 'editor.copy',
    label: (context) => (context.copied ? '복사됨' : '복사'),
    title: '메모 내용을 클립보드로 복사',
    icon: Copy,
    run: (context) => context.copy(),
  },
  {
    id: 'editor.find',
    label: '메모 내 검색',
    title: '본문 상단에 검색·바꾸기 바 열기 (Ctrl/⌘+F)',
    icon: Search,
    when: (context) => !context.isTodo,
    run: closingFirst((context) => context.openFind()),
  },
  {
    id: 'editor.saveImage',
    label: '이미지 저장',
    title: '제목과 본문을 PNG 이미지로 저장',
    icon: FileImage,
    run: closingFirst((context) => context.saveImage()),
  },
  {
    id: 'editor.infographic',
    label: '인포그래픽 변환',
    title: '메모를 인포그래픽으로 변환하고 연결된 메모로 자동 저장',
    icon: ImagePlus,
    when: (context) => !context.isTodo,
    run: closingFirst((context) => context.openInfographic()),
  },
  {
    id: 'editor.share',
    label: '공유하기',
    title: '다른 루모라 사용자에게 메모 공유 (본문·이미지가 서버에 저장됨)',
    icon: Share2,
    when: (context) => context.canShare,
    run: closingFirst((context) => context.share()),
  },
  {
    id: 'editor.print',
    label: '인쇄',
    title: '제목과 본문을 시스템 인쇄 대화상자로 인쇄',
    icon: Printer,
    run: closingFirst((context) => context.print()),
  },
]

/// The icon "복사" shows while its confirmation stands.
export const COPIED_ICON = Check
