/// The picker's six categories of 24 emoji each, in the order the tabs and cells show them.

export interface EmojiCategory {
  label: string
  emoji: readonly string[]
}

const VS16 = '\uFE0F'
const split = (line: string): string[] => line.split(' ')

export const CATEGORIES: readonly EmojiCategory[] = [
  { label: '추천', emoji: split(`⭐ 🌟 ✨ 🔥 💡 🎯 🚀 ❤${VS16} 👍 ✅ 📌 📍 📅 ⏰ 📝 💰 🏠 🔑 ⚙${VS16} 🎉 🧭 ⚡ 🔔 💎`) },
  { label: '표정', emoji: split('😀 😄 😊 🙂 😉 😍 🤩 😎 🤔 😅 😂 🥲 🙃 😇 🤗 🥳 😴 😤 🤯 😭 😱 😷 🤒 🫡') },
  {
    label: '사물',
    emoji: split(`📚 📖 ✏${VS16} 🖊${VS16} 📎 📁 📂 🗂${VS16} 🗓${VS16} 💻 🖥${VS16} 📱 ⌨${VS16} 💾 📷 🎧 📺 🔋 🔌 🛠${VS16} 🔧 🔨 🧰 📦`),
  },
  {
    label: '활동',
    emoji: split(`⚽ 🏀 🏃 🚴 🏋${VS16} 🧘 🎮 🎲 🎸 🎹 🎤 🎬 🎨 ✈${VS16} 🚗 🚌 ⛺ 🏖${VS16} 🎣 🛒 🏆 🥇 🎟${VS16} 🎳`),
  },
  { label: '음식', emoji: split('☕ 🍵 🥤 🍺 🍷 🍎 🍌 🍇 🍓 🥑 🍞 🥐 🍕 🍔 🍟 🍜 🍣 🍙 🍚 🍗 🥗 🍰 🍪 🍫') },
  { label: '자연', emoji: split(`🌱 🌿 🍀 🌳 🌸 🌻 🍁 ☀${VS16} 🌙 🌈 ☁${VS16} ❄${VS16} 🌊 🐶 🐱 🐰 🐻 🐼 🦊 🐢 🐟 🦋 🐝 🌍`) },
]

/// Width of the popup in px; its left edge is kept this far plus a margin from the window's right edge.
export const POPUP_WIDTH = 272
