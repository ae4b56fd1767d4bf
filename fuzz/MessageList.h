/*
 * Names every control-channel request class and every response class as X-macro lists, for fuzzers
 * that run one piece of code per message class. A caller defines a macro that takes one class name
 * and passes it in. Each entry expands to that macro with one name and nothing between entries, so
 * the macro must supply its own separator, as the response fuzzer's macro does by ending with a
 * semicolon. The names are unqualified, so an expansion must sit where the Rpc namespace is
 * visible. A new message class is fuzzed only once its name is added here.
 */
#pragma once

#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"

// Every message class of the control channel, as X(name) entries.
#define VANTOREL_FUZZ_REQUESTS(X)                                                                              \
    X(AuthenticationRequest) X(CancelTransferRequest) X(CloseControllerRequest) X(CreateDirectoryRequest)      \
    X(DownloadPart1Request) X(DownloadPart2Request) X(DownloadPart3Request) X(GetAdvancedInformationRequest)   \
    X(GetCapacityRequest) X(GetMountPointInformationRequest) X(GetMountPointStatusRequest)                    \
    X(GetMountPointsRequest) X(GetOverallStatusOfAllSessionsRequest) X(GetServerLogInformationRequest)        \
    X(GetUserAccountDataRequest) X(GetUserReportLogInformationRequest) X(ListFileOrDirectoryRequest)          \
    X(OverallStatusRequest) X(RemoveFilesOrDirectoriesRequest) X(RenameFileOrDirectoryRequest)                \
    X(ResolveFileDifferenceRequest) X(SetAdvancedInformationRequest)                                          \
    X(SetClientUploadTransferOverallStatusRequest) X(SetDynamicBandwidthRequest)                              \
    X(SetMountPointInformationRequest) X(SetUserAccountDataRequest) X(UploadRequest) X(VerifySessionRequest)

// Twenty-eight responses, one for each of the twenty-eight requests above, in the same order and
// named by the same stem with Response in place of Request.
#define VANTOREL_FUZZ_RESPONSES(X)                                                                             \
    X(AuthenticationResponse) X(CancelTransferResponse) X(CloseControllerResponse) X(CreateDirectoryResponse)  \
    X(DownloadPart1Response) X(DownloadPart2Response) X(DownloadPart3Response)                                \
    X(GetAdvancedInformationResponse) X(GetCapacityResponse) X(GetMountPointInformationResponse)              \
    X(GetMountPointStatusResponse) X(GetMountPointsResponse) X(GetOverallStatusOfAllSessionsResponse)         \
    X(GetServerLogInformationResponse) X(GetUserAccountDataResponse) X(GetUserReportLogInformationResponse)   \
    X(ListFileOrDirectoryResponse) X(OverallStatusResponse) X(RemoveFilesOrDirectoriesResponse)               \
    X(RenameFileOrDirectoryResponse) X(ResolveFileDifferenceResponse) X(SetAdvancedInformationResponse)       \
    X(SetClientUploadTransferOverallStatusResponse) X(SetDynamicBandwidthResponse)                            \
    X(SetMountPointInformationResponse) X(SetUserAccountDataResponse) X(UploadResponse) X(VerifySessionResponse)
