/// The worker that decodes an import's batch reads, so the page's main thread plans and packs
/// batches meanwhile.
import { answerDecodeRequest, type DecodeAnswer, type DecodeRequest } from './decodedBatch'

interface WorkerScope {
  onmessage: ((event: MessageEvent<DecodeRequest>) => void) | null
  postMessage(message: DecodeAnswer): void
}

const scope = self as unknown as WorkerScope
scope.onmessage = ({ data }) => scope.postMessage(answerDecodeRequest(data))
