/// The worker that decodes an import's batch reads, so the page's main thread plans and packs
/// batches meanwhile.
import { answerDecodeRequest, DECODER_READY, type DecodeRequest, type DecoderMessage } from './decodedBatch'

interface WorkerScope {
  onmessage: ((event: MessageEvent<DecodeRequest>) => void) | null
  postMessage(message: DecoderMessage): void
}

const scope = self as unknown as WorkerScope
scope.onmessage = ({ data }) => scope.postMessage(answerDecodeRequest(data))
scope.postMessage(DECODER_READY)
