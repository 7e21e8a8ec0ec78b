/// The desktop workspace's first screen: the folder list and the home screen's lists.
import { openingDb } from '../../data/db'
import { earlyRead } from '../../data/earlyRead'
import { discardLeftFreshCards, hasLeftFreshCards } from '../../data/facade/freshCards'
import { getProjects } from '../../data/facade/projectList'
import { afterNextPaint } from '../kit/afterPaint'
import { HOME_LIST_READS } from '../home/useHomeLists'

/// The folder list's first read.
export const FOLDER_LIST_READ = earlyRead(getProjects)

/// A hidden window paints no frames; past this wait the first screen counts as shown.
const PAINT_WAIT_LIMIT_MS = 1000

/// Where the first screen's reads are. No promise rejects.
export interface FirstScreenReads {
  /// Resolves once every read is answered (or failed), so that the first render can draw them.
  answered: Promise<void>
  /// Resolves once every read is answered and a frame has been painted since (or the wait for the
  /// frame ran out).
  shown: Promise<void>
}

/// Sends the first screen's reads beside the database's open and the start-up chain; the views take
/// the answers when they mount, unless the page has written to the database meanwhile.
export function startFirstScreenReads(): FirstScreenReads {
  const db = openingDb()
  const reads = [FOLDER_LIST_READ, HOME_LIST_READS.favorites, HOME_LIST_READS.memos, HOME_LIST_READS.todos]
  const startReads = () => Promise.all(reads.map((read) => read.start(db))).then(() => undefined)
  // A blank new card the last page left goes before anything shows it.
  const answered = hasLeftFreshCards() ? discardLeftFreshCards().then(startReads) : startReads()
  return {
    answered,
    shown: answered.then(
      () =>
        new Promise<void>((resolve) => {
          afterNextPaint(resolve)
          setTimeout(resolve, PAINT_WAIT_LIMIT_MS)
        }),
    ),
  }
}
