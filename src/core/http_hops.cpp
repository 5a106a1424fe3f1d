#include "core/http_hops.hpp"

#include <utility>

namespace zorvik::core::http {

HopsEnd follow_hops(std::string url, const HopRules& rules, const HeadHandler& on_head,
                    const PieceHandler& on_piece) {
  HopsEnd end;
  for (int index = 0;; ++index) {
    end.url = url;
    end.head.reset();
    auto hop = rules.prepare(url, index);
    if (!hop || !hop->client) {
      end.kind = HopsEnd::Kind::stopped;
      return end;
    }
    if (hop->request.url.empty()) {
      hop->request.url = url;
    }
    bool redirected = false;
    const HeadHandler head_of_hop = [&](const ResponseHead& head) {
      end.head = head;
      if (rules.redirects(head)) {
        redirected = true;
        return false;  // the redirect's body is never read
      }
      return !on_head || on_head(head);
    };
    auto sent = hop->client->stream(hop->request, head_of_hop, on_piece);
    if (!redirected) {
      end.kind = end.head ? HopsEnd::Kind::answered : HopsEnd::Kind::transport;
      if (!sent) {
        end.error = std::move(sent.error());
      } else {
        end.head = std::move(*sent);
      }
      return end;
    }
    auto next = rules.next(url, *end.head);
    if (!next) {
      end.kind = HopsEnd::Kind::stopped;
      return end;
    }
    if (index >= rules.max_redirects) {
      end.kind = HopsEnd::Kind::too_many;
      return end;
    }
    url = std::move(*next);
  }
}

}  // namespace zorvik::core::http
